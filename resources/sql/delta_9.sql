CREATE INDEX IF NOT EXISTS idx_transaction_symbol ON t_transaction (symbol);
