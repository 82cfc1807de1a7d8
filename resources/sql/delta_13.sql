CREATE INDEX IF NOT EXISTS idx_invest_symbol ON ty_invest (invest_symbol);
