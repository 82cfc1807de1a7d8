CREATE TABLE IF NOT EXISTS ty_remote_notif (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  msg_title TEXT,
  msg_body TEXT,
  url TEXT,
  msg_date TEXT,
  read_status INTEGER DEFAULT 0
);
