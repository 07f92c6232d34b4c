// Mutation keys are [area, action], both kebab-case.
export const mutationKeys = {
  auth: {
    signIn: ['auth', 'sign-in'],
    signUp: ['auth', 'sign-up'],
    signOut: ['auth', 'sign-out'],
  },
  profile: { update: ['profile', 'update'] },
  orgSettings: {
    pricing: ['org-settings', 'pricing'],
    company: ['org-settings', 'company'],
  },
  suggestions: { review: ['suggestions', 'review'] },
  jobs: {
    create: ['jobs', 'create'],
    rerun: ['jobs', 'rerun'],
    submit: ['jobs', 'submit'],
    cancel: ['jobs', 'cancel'],
    delete: ['jobs', 'delete'],
    answerQuestions: ['jobs', 'answer-questions'],
  },
  artifacts: {
    downloadBundle: ['artifacts', 'download-bundle'],
    download: ['artifacts', 'download'],
  },
  comments: {
    create: ['comments', 'create'],
    update: ['comments', 'update'],
    delete: ['comments', 'delete'],
    addFiles: ['comments', 'add-files'],
    snapshot: ['comments', 'snapshot'],
    removeFile: ['comments', 'remove-file'],
    download: ['comments', 'download'],
    putBack: ['comments', 'put-back'],
  },
  versions: {
    setCurrent: ['versions', 'set-current'],
    delete: ['versions', 'delete'],
  },
  revisions: { create: ['revisions', 'create'] },
  invitations: {
    create: ['invitations', 'create'],
    revoke: ['invitations', 'revoke'],
  },
  packReviews: { set: ['pack-reviews', 'set'] },
} as const satisfies Record<string, Record<string, readonly [string, string]>>;
