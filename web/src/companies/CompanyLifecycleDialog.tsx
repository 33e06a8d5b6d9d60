import { useAction } from '../loading/use-action';
import { AlertLine } from '../widgets/AlertLine';
import { ConfirmDialog } from '../widgets/ConfirmDialog';
import { archiveCompany, restoreCompany } from './company-client';
import type { Company } from './company-records';

export type LifecycleChoice = 'archive' | 'restore';

const texts = {
  archive: {
    title: 'Archive company',
    message:
      'Archiving stops monitoring this company’s active pages. Their history remains available, and those pages no longer use monitoring slots.',
    confirm: 'Archive Company',
  },
  restore: {
    title: 'Restore company',
    message: 'Restoring this company does not restart monitoring. Its pages stay paused.',
    confirm: 'Restore Company',
  },
};

export interface CompanyLifecycleDialogProps {
  companyId: string;
  choice: LifecycleChoice;
  onDone: (company: Company) => void;
  onClose: () => void;
}

// Archive or restore, confirmed first; a failure keeps the dialog open with its message.
export function CompanyLifecycleDialog({ companyId, choice, onDone, onClose }: CompanyLifecycleDialogProps) {
  const action = useAction();
  const confirm = () =>
    void action.run(
      true,
      async ({ step }) => {
        onDone(await step(choice === 'archive' ? archiveCompany(companyId) : restoreCompany(companyId)));
        onClose();
      },
      'The company could not be updated.',
    );
  return (
    <>
      <ConfirmDialog
        title={texts[choice].title}
        message={texts[choice].message}
        confirmLabel={texts[choice].confirm}
        pending={action.busy}
        onConfirm={confirm}
        onCancel={onClose}
      />
      <AlertLine message={action.error} />
    </>
  );
}
