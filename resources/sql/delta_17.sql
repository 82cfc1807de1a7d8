ALTER TABLE t_sync_refused ADD COLUMN kept_at INTEGER NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS t_sync_refusals_kept (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  kept INTEGER NOT NULL
);
INSERT OR IGNORE INTO t_sync_refusals_kept (id, kept) VALUES (1, 0);
