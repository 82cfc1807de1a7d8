CREATE INDEX IF NOT EXISTS idx_position_history_date ON ty_position_history (happen_date, status);
