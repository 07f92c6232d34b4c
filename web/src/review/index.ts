export * from './model';
export * from './errors';
export * from './comments';
export * from './revisions';
export * from './carriedComments';
export * from './manualRevision';
