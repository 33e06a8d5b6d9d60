// Stand-ins for the check history and geographic capture panels a row opens, with their props,
// until those panels are part of the build.

export function CheckHistorySlot(props: { subscriptionId: string; url: string; onClose: () => void; onOpenChange: (changeId: string) => void }) {
  return (
    <div class="panel monitor-slot" data-subscription={props.subscriptionId}>
      <p>Capture history of {props.url}</p>
      <button type="button" class="quiet-button" onClick={props.onClose}>
        Close
      </button>
    </div>
  );
}

export function GeographicSlot(props: { monitor: { id: string; url: string; active: boolean } }) {
  return (
    <div class="panel monitor-slot" data-monitor={props.monitor.id}>
      <p>Geographic capture of {props.monitor.url}</p>
    </div>
  );
}
