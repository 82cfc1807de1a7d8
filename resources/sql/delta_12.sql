CREATE INDEX IF NOT EXISTS idx_cashflow_status ON ty_cashflow (status);
