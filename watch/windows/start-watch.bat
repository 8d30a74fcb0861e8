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
rem The board's DIR files, in order, separated by ";", for each new file's description in
rem the feed; with DIR_FILES empty, none.
set DIR_FILES=
"%~dp0kvz-xfer-watch.exe" %BASEDIR%
