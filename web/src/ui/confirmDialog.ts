import { showMessage } from '@siemens/ix-react';
import { iconQuestion } from '@siemens/ix-icons/icons';
import { animateModalClose, animateModalOpen } from './motion';

type KitModal = HTMLElement & { closeModal: (reason?: unknown) => Promise<void> };

function newestModal(): KitModal | null {
  const modals = document.querySelectorAll<KitModal>('ix-modal');
  return modals.length ? modals[modals.length - 1]! : null;
}

/** Asks a yes/no question in the kit's message dialog; true only when the confirm action is chosen. */
export async function confirmDialog(title: string, message: string, confirmLabel: string, cancelLabel: string): Promise<boolean> {
  let modal: KitModal | null = null;
  const answered = await showMessage<boolean>({
    messageTitle: title,
    message,
    icon: iconQuestion,
    // Our own entrance and exit replace the kit's animation.
    ...({ disableAnimation: true } as object),
    beforeDismiss: async () => {
      if (modal) await animateModalClose(modal);
      return true;
    },
    actions: [
      { id: 'cancel', type: 'cancel', text: cancelLabel, payload: false },
      { id: 'okay', type: 'okay', text: confirmLabel, payload: true },
    ],
  });
  modal = newestModal();
  if (modal) {
    const close = modal.closeModal.bind(modal);
    const shown = modal;
    shown.closeModal = async (reason) => {
      await animateModalClose(shown);
      return close(reason);
    };
    void animateModalOpen(modal);
  }
  return new Promise<boolean>((resolve) => {
    answered.once((answer) => resolve(answer?.payload === true));
  });
}
