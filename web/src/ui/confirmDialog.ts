import type { MessageConfig } from '@siemens/ix';
import { showMessage } from './kit';
import { iconQuestion } from '@siemens/ix-icons/icons';
import { animateModalClose, animateModalOpen } from './motion';

type KitModal = HTMLElement & { closeModal: (reason?: unknown) => Promise<void> };

/** The kit copies the whole configuration onto its modal, so its own switch is given here. */
type QuietMessageConfig = MessageConfig<boolean> & { disableAnimation: boolean };

function newestModal(): KitModal | null {
  const modals = document.querySelectorAll<KitModal>('ix-modal');
  return modals.length ? modals[modals.length - 1]! : null;
}

/** Runs our exit animation before the modal's own close. */
function closeAfterExit(modal: KitModal): void {
  const close = modal.closeModal.bind(modal);
  modal.closeModal = async (reason) => {
    await animateModalClose(modal);
    return close(reason);
  };
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/**
 * The modal's action buttons (cancel first, confirm last) once the kit has drawn them and
 * opened its dialog, which moves the focus itself; within a few frames.
 */
async function actionButtons(modal: KitModal): Promise<HTMLElement[]> {
  for (let frame = 0; frame < 30; frame++) {
    const buttons = [...modal.querySelectorAll<HTMLElement>('ix-button')];
    if (buttons.length > 0 && modal.shadowRoot?.querySelector('dialog')?.open) return buttons;
    await nextFrame();
  }
  return [];
}

const CONTROLS = new Set(['INPUT', 'TEXTAREA', 'SELECT', 'BUTTON', 'A', 'IX-ICON-BUTTON', 'IX-INPUT', 'IX-TEXTAREA', 'IX-SELECT']);

/**
 * The keyboard of a question: focus starts on the safe choice (cancel), so that an Enter
 * straight away never confirms; Enter presses the focused action, or the confirm action when
 * no control has the focus; Tab moves between them with the focus shown.
 */
async function answerByKeyboard(modal: KitModal): Promise<void> {
  const buttons = await actionButtons(modal);
  const safe = buttons[0];
  const primary = buttons.at(-1);
  // The kit focuses what is marked autofocus two frames after it opened the dialog; should
  // that moment have passed already, the focus is put there here.
  safe?.setAttribute('autofocus', '');
  for (let frame = 0; frame < 3; frame++) await nextFrame();
  if (safe && !modal.contains(document.activeElement)) safe.focus();
  modal.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.isComposing || event.defaultPrevented) return;
    const path = event.composedPath().filter((node): node is HTMLElement => node instanceof HTMLElement);
    const action = path.find((node) => buttons.includes(node));
    const onControl = path.some((node) => CONTROLS.has(node.tagName) && !buttons.includes(node) && !node.contains(modal));
    const chosen = action ?? (onControl ? undefined : primary);
    if (!chosen) return;
    event.preventDefault();
    chosen.click();
  });
}

/** Asks a yes/no question in the kit's message dialog; true only when the confirm action is chosen. */
export async function confirmDialog(title: string, message: string, confirmLabel: string, cancelLabel: string): Promise<boolean> {
  let modal: KitModal | null = null;
  const config: QuietMessageConfig = {
    messageTitle: title,
    message,
    icon: iconQuestion,
    disableAnimation: true,
    // Escape, the backdrop and the cancel action dismiss; the exit plays first.
    beforeDismiss: async () => {
      if (modal) await animateModalClose(modal);
      return true;
    },
    actions: [
      { id: 'cancel', type: 'cancel', text: cancelLabel, payload: false },
      { id: 'okay', type: 'okay', text: confirmLabel, payload: true },
    ],
  };
  const answers = await showMessage<boolean>(config);
  modal = newestModal();
  if (modal) {
    closeAfterExit(modal);
    void animateModalOpen(modal);
    void answerByKeyboard(modal);
  }
  return new Promise<boolean>((resolve) => answers.once((answer) => resolve(answer?.payload === true)));
}
