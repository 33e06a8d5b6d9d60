import { useId, useState } from 'preact/hooks';
import { errorText } from '../api/errors';
import type { Company } from '../companies/company-records';
import { companyPath, sectionPath } from '../links/paths';
import { ScreenLink } from '../links/ScreenLink';
import type { LoadState } from '../loading/load-state';
import { useAction } from '../loading/use-action';
import { AlertLine } from '../widgets/AlertLine';
import { addWatchlistMember, removeWatchlistMember } from './watchlist-client';
import type { WatchlistMember } from './watchlist-records';
import { availableCompanies, withMember } from './watchlist-rules';

export interface WatchlistMembersProps {
  watchlistId: string;
  members: WatchlistMember[];
  companies: LoadState<Company[]>;
  // A member list changed by an action, built from the members shown when it ends.
  onMembers: (change: (members: WatchlistMember[]) => WatchlistMember[]) => void;
  onOpenCompany: (companyId: string) => void;
  onCompanies: () => void;
}

// The companies of one watchlist: adding one of the workspace's others, removing a member.
export function WatchlistMembers({
  watchlistId,
  members,
  companies,
  onMembers,
  onOpenCompany,
  onCompanies,
}: WatchlistMembersProps) {
  const selectId = useId();
  const [adding, setAdding] = useState(false);
  const [choice, setChoice] = useState('');
  // Adding and removing run apart: a removal leaves "Adding…" busy. The member error is one line,
  // the addition's, and a failed removal shows there.
  const addition = useAction();
  const removal = useAction<string>();
  const addBusy = addition.busy;
  const removing = removal.running;
  const error = addition.error ?? '';
  const offered = companies.status === 'ready' ? availableCompanies(companies.data, members) : [];
  const companiesReadyEmpty = companies.status === 'ready' && companies.data.length === 0;

  const closeForm = () => {
    setAdding(false);
    setChoice('');
    addition.fail(null);
  };

  function add() {
    if (choice === '') {
      addition.fail('Choose a company.');
      return;
    }
    void addition.run(
      true,
      async ({ step }) => {
        const member = await step(addWatchlistMember(watchlistId, choice));
        onMembers((shown) => withMember(shown, member));
        // The form closes; its own line went as the add started, and a removal's failure shown
        // since stays.
        setAdding(false);
        setChoice('');
      },
      'The company could not be added.',
    );
  }

  const remove = (companyId: string) => {
    addition.fail(null);
    void removal.run(
      companyId,
      async ({ step }) => {
        await step(removeWatchlistMember(watchlistId, companyId));
        onMembers((shown) => shown.filter((m) => m.companyId !== companyId));
      },
      (failure) => {
        addition.fail(errorText(failure, 'The company could not be removed.'));
        return null;
      },
    );
  };

  return (
    <section class="watchlist-companies panel" aria-labelledby={`${selectId}-heading`}>
      <div class="watchlist-companies-head">
        <div>
          <h2 id={`${selectId}-heading`}>Companies</h2>
          <p>Companies in this watchlist. A company can belong to more than one.</p>
        </div>
        {companies.status === 'ready' && offered.length > 0 && !adding && (
          <button
            type="button"
            class="primary-button"
            onClick={() => {
              addition.fail(null);
              setAdding(true);
            }}
          >
            Add Company
          </button>
        )}
      </div>

      {adding && (
        <form
          class="watchlist-add"
          onSubmit={(event) => {
            event.preventDefault();
            if (!addBusy) add();
          }}
        >
          <label for={selectId}>Company</label>
          <select
            id={selectId}
            value={choice}
            onChange={(event) => setChoice((event.currentTarget as HTMLSelectElement).value)}
          >
            <option value="">Choose a company</option>
            {offered.map((company) => (
              <option key={company.id} value={company.id}>
                {company.name}
              </option>
            ))}
          </select>
          <button type="submit" class="primary-button" disabled={addBusy}>
            {addBusy ? 'Adding…' : 'Add'}
          </button>
          <button type="button" class="quiet-button" onClick={closeForm}>
            Cancel
          </button>
          <AlertLine message={error} />
        </form>
      )}

      {companies.status === 'error' && <p class="company-error">{companies.message}</p>}
      {companiesReadyEmpty && (
        <p class="company-state">
          No companies yet.{' '}
          <ScreenLink href={sectionPath('companies')} onOpen={onCompanies}>
            Add a company
          </ScreenLink>{' '}
          before placing one here.
        </p>
      )}
      {companies.status === 'ready' && companies.data.length > 0 && offered.length === 0 && members.length > 0 && (
        <p class="company-state">Every company in this workspace is already in this watchlist.</p>
      )}
      {members.length === 0 && !companiesReadyEmpty && <p class="company-state">No companies in this watchlist yet.</p>}
      {members.length > 0 && (
        <ul class="watchlist-members">
          {members.map((member) => (
            <li key={member.companyId}>
              <ScreenLink href={companyPath(member.companyId)} onOpen={() => onOpenCompany(member.companyId)}>
                {member.name}
              </ScreenLink>
              <button
                type="button"
                class="quiet-button"
                aria-label={`Remove ${member.name}`}
                disabled={removing === member.companyId}
                onClick={() => remove(member.companyId)}
              >
                {removing === member.companyId ? 'Removing…' : 'Remove'}
              </button>
            </li>
          ))}
        </ul>
      )}
      {!adding && error && (
        <p class="company-error" role="alert">
          {error}
        </p>
      )}
    </section>
  );
}
