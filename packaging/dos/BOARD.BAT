@ECHO OFF
REM A node's batch file with KVZ-XFER added. PCBoard ends after each caller, so
REM the list is rebuilt before the loop starts the board again. A file STOP.BBS in
REM C:\PCB\MAIN ends the loop.
SET PCBDAT=C:\PCB\MAIN\PCBOARD.DAT
:LOOP
CD \PCB\MAIN
C:\PCB\PCBOARD
C:\PPE\KVZ\KVZ-XFER.EXE C:\PPE\KVZ\
IF EXIST C:\PCB\MAIN\STOP.BBS GOTO END
GOTO LOOP
:END
