@echo off
rem Runs kvz-xfer.exe on the example board and shows the list it compiled.
rem Line 46 of this folder's PCBOARD.DAT names DOWNLOAD.TXT in the board folder.
cd /d "%~dp0..\board"
set PCBDAT=%~dp0PCBOARD.DAT
"%~dp0..\..\kvz-xfer.exe" .\
echo exit code: %ERRORLEVEL%
if exist xfers.pcb type xfers.pcb
