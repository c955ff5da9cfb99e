SERVER -ns
