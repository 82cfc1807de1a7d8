CREATE TABLE IF NOT EXISTS ty_watchlist (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  symbol_code TEXT,
  name TEXT,
  price REAL DEFAULT 0,
  price_flag INTEGER DEFAULT 0,
  turnover_rate REAL DEFAULT 0,
  markect_id INTEGER DEFAULT 1,
  status INTEGER DEFAULT 1,
  modified_date TEXT,
  created_date TEXT,
  watch_type INTEGER DEFAULT 1,
  change_value REAL DEFAULT 0,
  float_rate REAL DEFAULT 0
);
