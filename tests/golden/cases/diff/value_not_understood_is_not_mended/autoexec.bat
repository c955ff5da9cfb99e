SERVER -ux
