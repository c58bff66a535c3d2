export interface BulletListProps {
  items: readonly string[];
  color: string;
}

export function BulletList({ items, color }: BulletListProps) {
  return (
    <ul className="small mt" style={{ paddingLeft: 18, color }}>
      {items.map((item, i) => (
        <li key={i} style={i > 0 ? { marginTop: 6 } : undefined}>
          {item}
        </li>
      ))}
    </ul>
  );
}
