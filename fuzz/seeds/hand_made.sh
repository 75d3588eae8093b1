#!/usr/bin/env bash
# Writes the seeds made by hand: key-script texts, key names, command tails and terminal input.
# Usage: fuzz/seeds/hand_made.sh CORPUS_DIR   (the seeds made from manuals come from fuzz_make_seeds)
set -euo pipefail
c=${1:?usage: hand_made.sh CORPUS_DIR}
mkdir -p "$c/key_script" "$c/pc_keys" "$c/command_line" "$c/term_keys"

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
