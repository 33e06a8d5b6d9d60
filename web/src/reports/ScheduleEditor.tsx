import { useId } from 'preact/hooks';
import type { CompanyRef } from './report-records';
import { sections, type DigestMember, type ReportScheduleInput, type Section } from './schedule-records';
import { frequencyLabel, sectionLabels, timeZoneChoices } from './schedule-text';

export interface ScheduleEditorProps {
  form: ReportScheduleInput;
  editing: boolean;
  saving: boolean;
  companies: CompanyRef[];
  members: DigestMember[];
  onChange: (form: ReportScheduleInput) => void;
  onSubmit: () => void;
  onCancel: () => void;
}

const toggled = (ids: string[], id: string) => (ids.includes(id) ? ids.filter((other) => other !== id) : [...ids, id]);
const checkedOf = (event: Event) => (event.currentTarget as HTMLInputElement).checked;
const valueOf = (event: Event) => (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;

function Check({
  label,
  checked,
  onToggle,
}: {
  label: string;
  checked: boolean;
  onToggle: (checked: boolean) => void;
}) {
  return (
    <label class="checkbox-row">
      <input type="checkbox" checked={checked} onChange={(event) => onToggle(checkedOf(event))} />
      {label}
    </label>
  );
}

export function ScheduleEditor({
  form,
  editing,
  saving,
  companies,
  members,
  onChange,
  onSubmit,
  onCancel,
}: ScheduleEditorProps) {
  const set = (changes: Partial<ReportScheduleInput>) => onChange({ ...form, ...changes });
  const zones = [form.timeZone, ...timeZoneChoices.filter((zone) => zone !== form.timeZone)];
  const toggleSection = (section: Section) =>
    set({ sections: sections.filter((each) => (each === section) !== form.sections.includes(each)) });
  const recipients = form.emailRecipientIds ?? [];
  const id = useId();
  return (
    <form
      class="schedule-editor"
      onSubmit={(event) => {
        event.preventDefault();
        if (!saving && form.sections.length > 0 && form.name !== '') onSubmit();
      }}
    >
      <h3>{editing ? 'Edit schedule' : 'New schedule'}</h3>
      <label class="report-field">
        Name
        <input
          type="text"
          required
          maxLength={120}
          value={form.name}
          onInput={(event) => set({ name: valueOf(event) })}
        />
      </label>
      <label class="report-field" for={`${id}-frequency`}>
        Frequency
        <select id={`${id}-frequency`} value={form.frequency} onChange={(event) => set({ frequency: valueOf(event) })}>
          {['daily', 'weekly', 'monthly'].map((frequency) => (
            <option key={frequency} value={frequency}>
              {frequencyLabel(frequency)}
            </option>
          ))}
        </select>
      </label>
      <label class="report-field" for={`${id}-zone`}>
        Time zone
        <select id={`${id}-zone`} value={form.timeZone} onChange={(event) => set({ timeZone: valueOf(event) })}>
          {zones.map((zone) => (
            <option key={zone} value={zone}>
              {zone}
            </option>
          ))}
        </select>
      </label>
      <fieldset>
        <legend>Companies</legend>
        <Check
          label="All companies"
          checked={form.companyIds === null}
          onToggle={(all) => set({ companyIds: all ? null : companies.slice(0, 1).map((company) => company.id) })}
        />
        {form.companyIds !== null &&
          companies.map((company) => (
            <Check
              key={company.id}
              label={company.name}
              checked={form.companyIds!.includes(company.id)}
              onToggle={() => set({ companyIds: toggled(form.companyIds!, company.id) })}
            />
          ))}
      </fieldset>
      <fieldset>
        <legend>Sections</legend>
        {sections.map((section) => (
          <Check
            key={section}
            label={sectionLabels[section]}
            checked={form.sections.includes(section)}
            onToggle={() => toggleSection(section)}
          />
        ))}
      </fieldset>
      <fieldset>
        <legend>Email digest</legend>
        <Check
          label="Send this report by email"
          checked={form.emailEnabled}
          onToggle={(on) => set({ emailEnabled: on })}
        />
        <p class="checkbox-note">
          Generation still runs when email is off. This does not change immediate change-notification emails.
        </p>
        {form.emailEnabled && (
          <>
            {(
              [
                ['meaningful', 'Send only when meaningful changes occurred'],
                ['always', 'Always send, including quiet periods'],
              ] as const
            ).map(([mode, label]) => (
              <label key={mode} class="checkbox-row">
                <input
                  type="radio"
                  name="schedule-email-mode"
                  checked={form.emailMode === mode}
                  onChange={() => set({ emailMode: mode })}
                />
                {label}
              </label>
            ))}
            {members.length === 0 ? (
              <p class="checkbox-note">No verified member emails are available.</p>
            ) : (
              members.map((member) => (
                <Check
                  key={member.id}
                  label={member.email}
                  checked={recipients.includes(member.id)}
                  onToggle={() => {
                    const next = toggled(recipients, member.id);
                    set({ emailRecipientIds: next.length > 0 ? next : null });
                  }}
                />
              ))
            )}
          </>
        )}
      </fieldset>
      <Check label="Generate on schedule" checked={form.enabled} onToggle={(on) => set({ enabled: on })} />
      <div class="schedule-editor-actions">
        <button type="submit" class="primary-button" disabled={saving || form.sections.length === 0}>
          {editing ? 'Save schedule' : 'Create schedule'}
        </button>
        {editing && (
          <button type="button" class="quiet-button" onClick={onCancel}>
            Cancel
          </button>
        )}
      </div>
    </form>
  );
}
