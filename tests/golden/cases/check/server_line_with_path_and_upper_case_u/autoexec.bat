@ECHO OFF
REM SERVER -u1
c:\nwserver\server.exe -ns -U1073741824
server -u536870912
