CREATE INDEX IF NOT EXISTS idx_message_user_sender ON t_message (user_id, sender_id);
