@echo off
rem Starts kvz-xfer-watch for one board. Set the two names below, then put a
rem shortcut to this file in shell:startup so that it starts at logon beside the emulator.
set PCBDAT=C:\PCB\MAIN\PCBOARD.DAT
set BASEDIR=C:\PPE\KVZ\
rem For the list on your web site, name the page and the board; with PAGE empty, no page.
set PAGE=
set BOARDNAME=
rem The board's feed of new files beside it, and where the site serves both; with FEED
rem empty, no feed.
set FEED=
set FEED_URL=
set PAGE_URL=
"%~dp0kvz-xfer-watch.exe" %BASEDIR%
