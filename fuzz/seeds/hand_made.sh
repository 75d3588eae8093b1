#!/usr/bin/env bash
# Writes the seeds made by hand: key-script texts, key names, command tails and terminal input.
# Usage: fuzz/seeds/hand_made.sh CORPUS_DIR   (the seeds made from manuals come from fuzz_make_seeds)
set -euo pipefail
c=${1:?usage: hand_made.sh CORPUS_DIR}
mkdir -p "$c/key_script" "$c/pc_keys" "$c/command_line" "$c/term_keys" "$c/host_options" "$c/command_com" "$c/environment" "$c/setup_save"

printf 'F1 Down Down Enter Esc' > "$c/key_script/keys.txt"
printf 'text:copy Enter wait:18 Alt-H Ctrl-Break\n' > "$c/key_script/text-wait.txt"
printf 'move:10,5 click:3,4 rclick:79,49 bclick:0,0 press:left move:20,20 release press:both release' > "$c/key_script/mouse.txt"
printf 'Shift-F4 Ctrl-Home Alt-l Pad7 PadEnter Pause Ctrl-+ a A ? Space Tab Backspace' > "$c/key_script/named.txt"
printf 'click:80,0' > "$c/key_script/bad-column.txt"

printf 'Shift-Ctrl-Alt-Del' > "$c/pc_keys/three-modifiers"
printf 'Ctrl-Break' > "$c/pc_keys/ctrl-break"
printf 'Pause' > "$c/pc_keys/pause"
printf 'Alt-H' > "$c/pc_keys/alt-h"
printf 'shift-shift-a' > "$c/pc_keys/repeated-modifier"
printf '~' > "$c/pc_keys/tilde"
printf 'PgDn' > "$c/pc_keys/pgdn"

printf ' COPY' > "$c/command_line/word"
printf ' /E COPY' > "$c/command_line/exit-after-lookup"
printf ' /K=35,38,8' > "$c/command_line/trigger-keys"
printf ' /K:99,0,15/Q2' > "$c/command_line/keys-and-window"
printf ' /M=HELP.OX /Q1' > "$c/command_line/manual"
printf ' /X=DIR /W' > "$c/command_line/shell-command"
printf ' /X' > "$c/command_line/shell"
printf ' /P' > "$c/command_line/resident"
printf ' /V' > "$c/command_line/version"
printf ' /Z' > "$c/command_line/unknown"
printf ' /Q3' > "$c/command_line/bad-window"
printf ' a/b//c/d/e/f/g/h/i/j/k' > "$c/command_line/many-slashes"
printf ' %0120d' 0 > "$c/command_line/long"

# The first byte of a terminal seed is the interrupt character (bits 0-4) and the row count (bits 5-7).
printf '\003\033OP\033[15~\033[1;5H\033[5~\033[6~\033OA\033[B' > "$c/term_keys/function-keys"
printf '\003a\033hA\r\177\t\033' > "$c/term_keys/plain-and-alt"
printf '\343\033[<0;10;5M\033[<0;10;5m\033[<64;3;3M\033[<65;80;50M\033[M !!' > "$c/term_keys/mouse"
printf '\003\303\251\342\225\220\033[2~\033[3~\033OM\033Ok' > "$c/term_keys/utf8-and-keypad"
printf '\034\034\003\033[24;2~\033[17;3~' > "$c/term_keys/interrupt-and-shifted"

# Host options: the arguments, separated by NUL bytes.
printf -- '--headless\0--keys\0F1 Enter\0--screen=-\0--rows\0043\0/M\0HELP.OX' > "$c/host_options/headless"
printf -- '--adapter=mda\0--rows=50\0--drive\0M=/tmp\0--env\0HELPPATH=M:\\\0--unset\0PATH' > "$c/host_options/drives-and-env"
printf -- '--fault\0C:notready:2\0--fault=PRN:outofpaper\0--dos-version\0003.3\0--printer\0out.txt\0--\0--not-an-option' > "$c/host_options/faults"
printf -- '--program=COMMAND.COM\0--no-mouse\0/C\0DIR' > "$c/host_options/program"
printf -- '--help\0--rows=99' > "$c/host_options/help"

# COMMAND.COM: the first byte even puts "/C " before the rest.
printf '\000DIR' > "$c/command_com/dir"
printf '\000TYPE README.TXT' > "$c/command_com/type"
printf '\000CD LONGDI~1\\SUB' > "$c/command_com/cd"
printf '\000SET NEW=value' > "$c/command_com/set"
printf '\000ORVEX /V' > "$c/command_com/orvex"
printf '\000COMMAND /C ECHO nested' > "$c/command_com/nested"
printf '\001 /C D: ' > "$c/command_com/drive"
printf '\001' > "$c/command_com/prompt"

# Host environments: NAME=VALUE lines, "~" for the root of drive C:.
printf 'PATH=~/BIN:/usr/bin:~/Long Directory Name/sub dir\nHELPPATH=~/help/manuals:~/help\nHOME=/root\n' > "$c/environment/paths"
printf 'HELPPATH=~/aaaaaaaaaa/bbbbbbbbbb/cccccccccc/dddddddddd/eeeeeeeeee/ffffffffff/gggggggggg\n' > "$c/environment/deep"
printf 'COMSPEC=~/COMMAND.COM\npath=~\nPath=/\nLANG=C.UTF-8\nVAR=caf\303\251\n' > "$c/environment/names"

# Setup saves: choice (bits 0-1 fault, 2-4 its count, 6 replace, 7 DOS 2.11), box answers (1: Retry),
# edit count (bit 7: cut), seven colours, then (offset, value) edits or the cut's fraction.
printf '\000\000\000\020\160\036\160\027\033\032' > "$c/setup_save/plain"
printf '\005\001\000\040\160\036\160\027\033\032' > "$c/setup_save/not-ready-once-retry"
printf '\212\000\000\040\160\036\160\027\033\032' > "$c/setup_save/write-protect-dos2-cancel"
printf '\100\000\001\040\160\036\160\027\033\032\010\000\101' > "$c/setup_save/replaced-name-changed"
printf '\100\000\200\040\160\036\160\027\033\032\360' > "$c/setup_save/replaced-cut"

# The pty shell's output: the first byte chooses rows, read size and a change of rows (see the harness).
mkdir -p "$c/pty_output"
printf '\004\033[38:2:59:66:97;48:2:36:40:59;58:2:224:175:104;4:3mhello\033[0m\r\n' > "$c/pty_output/truecolour-sgr"
printf '\201\033[?1049h\033[1;24r\033[?1006;1000h\033[?25l\033(0lqk\033(B\033[5;1H\033M\033[?1049l' > "$c/pty_output/full-screen"
printf '\011\033[1;1r\033[?3h\033(0\0337\033(B\0338q\033[s\033[u\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18H' > "$c/pty_output/modes-and-caps"
printf '\377\033]0;title\007\033P+q544e\033\\\033[99999999999999999999A\033[1\n;2H\342\225\220\344\270\255\r\n\033[2J' > "$c/pty_output/strings-and-text"

# Request lines as a client sends them (and, split at NUL, `orvex --request` words).
mkdir -p "$c/request_line"
printf 'topic\tgrep\t\t0\t65535' > "$c/request_line/topic"
printf 'manual\ttar\tShell Commands\t0\t1' > "$c/request_line/manual-by-name"
printf 'manual\t\tSHELL.OX\t17\t65535' > "$c/request_line/manual-by-file"
printf 'number\t\t\t32767\t65535' > "$c/request_line/number"
printf 'manual\tx\t../etc\t0\t7' > "$c/request_line/bad-manual"
printf 'ok\t35\t38\t8' > "$c/request_line/answer-ok"
printf 'fail\tno topic "x" in the manual'"'"'s index' > "$c/request_line/answer-fail"
printf '%s\0' manual 'Shell Commands' --topic=tar --window 2 > "$c/request_line/arguments"
