CREATE INDEX IF NOT EXISTS idx_remote_notif_date ON ty_remote_notif (msg_date);
