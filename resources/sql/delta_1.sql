CREATE TABLE IF NOT EXISTS ty_profit_data (
  id INTEGER PRIMARY KEY,
  xirr REAL DEFAULT 0,
  profit_value REAL DEFAULT 0,
  current_value REAL DEFAULT 0,
  happen_date TEXT
);
