ALTER TABLE t_unanswered_post ADD COLUMN post_key TEXT NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS t_sync_owed (
  user_id INTEGER PRIMARY KEY,
  owed_key TEXT NOT NULL
);
