CREATE TABLE IF NOT EXISTS t_sync_refused (
  kind TEXT NOT NULL,
  record_key TEXT NOT NULL,
  modified_time INTEGER NOT NULL,
  PRIMARY KEY (kind, record_key)
);
