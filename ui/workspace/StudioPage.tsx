import { useCallback, useState } from "react";
import { Link } from "react-router";
import { api } from "../core/api";
import type { Job } from "../core/records";
import { JobRow } from "./JobRow";
import { usePolling } from "./usePolling";
import { isActiveStatus } from "./vocabulary";

const POLL_MS = 2500;

export function StudioPage() {
  const [jobs, setJobs] = useState<Job[]>([]);
  const [loaded, setLoaded] = useState(false);

  const showJobs = useCallback((list: Job[]) => {
    setJobs(list);
    setLoaded(true);
  }, []);
  usePolling(() => api.jobs(), POLL_MS, showJobs, []);

  // Failed actions stay silent: the next poll shows the real state.
  const cancel = (job: Job) => void api.cancel(job.id).catch(() => {});
  const retry = (job: Job) => void api.retry(job.id).catch(() => {});
  const remove = (job: Job) => {
    if (!window.confirm("Видалити обробку разом із файлами?")) return;
    api.remove(job.id).then(
      () => setJobs((list) => list.filter((j) => j.id !== job.id)),
      () => {},
    );
  };

  const inProgress = jobs.filter((job) => isActiveStatus(job.status));
  const results = jobs.filter((job) => !isActiveStatus(job.status));
  const rows = (list: Job[]) => (
    <div className="grid">
      {list.map((job) => (
        <JobRow key={job.id} job={job} onCancel={cancel} onRetry={retry} onDelete={remove} />
      ))}
    </div>
  );

  return (
    <>
      <div className="kicker">Ваша production station</div>
      <div className="row between">
        <h1 className="display">Студія</h1>
        <Link to="/new" className="btn primary">
          + Нова обробка
        </Link>
      </div>
      <p className="sub">
        Завантажте сире відео — система сама почистить звук, прибере зайве, згенерує субтитри та підготує пакет для
        публікації.
      </p>
      {loaded && jobs.length === 0 && (
        <div className="empty panel mt">
          <div className="icon">✦</div>
          <p>Тут з'являться ваші обробки.</p>
          <p className="small mt">
            <Link to="/new" className="btn primary sm">
              Почати першу обробку
            </Link>
          </p>
        </div>
      )}
      {inProgress.length > 0 && (
        <>
          <h2 className="section">В роботі</h2>
          {rows(inProgress)}
        </>
      )}
      {results.length > 0 && (
        <>
          <h2 className="section">Результати</h2>
          {rows(results)}
        </>
      )}
    </>
  );
}
