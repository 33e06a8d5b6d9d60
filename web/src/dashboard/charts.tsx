import {
  dayBarPercents,
  donutArcs,
  donutCircumference,
  donutRadius,
  largestRemainderPercents,
  sparklineHeight,
  sparklinePoints,
  sparklineWidth,
} from './chart-rules';
import type { ChangeTypeEntry, DayBar } from './dashboard-view';
import { kindClass } from './kinds';

export function Sparkline({ trend, kind }: { trend: number[]; kind: string }) {
  const points = sparklinePoints(trend);
  if (points === null) return null;
  return (
    <svg
      class={`sparkline ${kindClass(kind)}`}
      viewBox={`0 0 ${sparklineWidth} ${sparklineHeight}`}
      width={sparklineWidth}
      height={sparklineHeight}
      aria-hidden="true"
    >
      <polyline points={points} />
    </svg>
  );
}

export function ChangeTypesChart({ types }: { types: ChangeTypeEntry[] }) {
  const counts = types.map((type) => type.count);
  const total = counts.reduce((sum, value) => sum + value, 0);
  const arcs = donutArcs(counts);
  const percents = largestRemainderPercents(counts);
  return (
    <div class="change-types">
      <svg class="donut" viewBox="0 0 100 100" role="img" aria-label={`${total} meaningful changes by type`}>
        <circle class="donut-track" cx="50" cy="50" r={donutRadius} />
        {types.map((type, index) =>
          arcs[index].length > 0 ? (
            <circle
              key={type.kind + index}
              class={`donut-arc ${kindClass(type.kind)}`}
              cx="50"
              cy="50"
              r={donutRadius}
              stroke-dasharray={`${arcs[index].length} ${donutCircumference - arcs[index].length}`}
              stroke-dashoffset={-arcs[index].offset}
              transform="rotate(-90 50 50)"
            />
          ) : null,
        )}
        <text class="donut-total" x="50" y="50">
          {total}
        </text>
        <text class="donut-caption" x="50" y="63">
          changes
        </text>
      </svg>
      <ul class="legend">
        {types.map((type, index) => (
          <li key={type.kind + index} class={kindClass(type.kind)}>
            <span class="dot" aria-hidden="true" />
            <span class="legend-label">{type.label}</span>
            <span class="legend-count">{type.count}</span>
            <span class="legend-percent">{percents[index]}%</span>
          </li>
        ))}
      </ul>
    </div>
  );
}

// Bar heights are computed, and the page's policy allows no inline style attributes: they are
// set through the element's style object.
function setHeight(percent: number) {
  return (element: HTMLElement | null) => {
    if (element) element.style.height = `${percent}%`;
  };
}

export function DayBars({ days }: { days: DayBar[] }) {
  const percents = dayBarPercents(days.map((day) => day.count));
  return (
    <div class="day-bars" role="group" aria-label="Meaningful changes across the last 7 days">
      {days.map((day, index) => (
        <div class="day" key={day.date + index}>
          <div class="day-track">
            <span class={index === days.length - 1 ? 'day-bar latest' : 'day-bar'} ref={setHeight(percents[index])} />
          </div>
          <span class="day-label">{day.label}</span>
        </div>
      ))}
    </div>
  );
}
