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
  }
  return new Promise<boolean>((resolve) => answers.once((answer) => resolve(answer?.payload === true)));
}
