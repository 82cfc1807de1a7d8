CREATE INDEX IF NOT EXISTS idx_position_symbol ON t_position (symbol);
