export function JobPage({ id }: { id: string }) {
  return <h1 className="rk-page-title" data-job-id={id}>{id}</h1>;
}
