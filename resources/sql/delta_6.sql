CREATE INDEX IF NOT EXISTS idx_position_status ON t_position (status, is_deleted);
