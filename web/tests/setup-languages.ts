// The signed-in screens show only once every string table is loaded (the session gate loads
// them with the signed-in routes): they write texts in a job's report language, whatever the
// page's. Their tests start the same way; the translator's own test loads the tables itself.
import { loadEveryLanguage } from '../src/i18n/translator';

await loadEveryLanguage();
