CREATE INDEX IF NOT EXISTS idx_transaction_pos ON t_transaction (pos_id);
