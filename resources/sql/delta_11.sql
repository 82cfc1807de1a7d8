CREATE INDEX IF NOT EXISTS idx_watchlist_symbol ON ty_watchlist (symbol_code);
