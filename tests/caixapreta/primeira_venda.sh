#!/usr/bin/env bash
# A first sale on a fresh till, driven from outside as a cashier drives it: the real program on a virtual X
# display of 1024 x 768, keys sent to the windows it opens (each step waits for its window's title), then the
# till database read back to see the sale whole.
#   tests/caixapreta/primeira_venda.sh PROGRAM
# The till database is made by scripts/mkdb and given what a shop's first run and first pull leave in it
# (loja.sql). Every wait is bounded; the whole run ends within a few minutes or fails saying where it stood.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$(cd "$(dirname "${1:?usage: primeira_venda.sh PROGRAM}")" && pwd)/$(basename "$1")"
for ferramenta in Xvfb xdotool isql-fb; do
  command -v "$ferramenta" >/dev/null || { echo "caixapreta: $ferramenta not installed (scripts/setup)" >&2; exit 1; }
done

trabalho="$(mktemp -d /tmp/zelimo-caixapreta.XXXXXX)"
xpid="" zpid=""
encerra() {
  [ -n "$zpid" ] && kill -KILL "$zpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${ZELIMO_CAIXAPRETA_GUARDA:-0}" = 1 ]; then echo "caixapreta: files kept in $trabalho"; else rm -rf "$trabalho"; fi
}
trap encerra EXIT

# The embedded engine's lock and temp folders, and the runtime folder that holds the one-copy lock, of the
# run's own: runs side by side never meet.
export XDG_RUNTIME_DIR="$trabalho/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export FIREBIRD_LOCK="$trabalho/firebird/lock" FIREBIRD_TMP="$trabalho/firebird/tmp"
mkdir -p "$FIREBIRD_LOCK" "$FIREBIRD_TMP"

# The shop: a fresh till database as a new installation makes it, with the shop's first rows.
loja="$trabalho/loja"
mkdir -p "$loja/Dados"
banco="$loja/Dados/DADOS.FDB"
"$top/scripts/mkdb" "$banco"
isql-fb -q -b -ch UTF8 -user SYSDBA "$banco" -i "$top/tests/caixapreta/loja.sql" >/dev/null

# A display of its own (the server picks a free number and tells it).
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$trabalho/display" 2>"$trabalho/xvfb.log" &
xpid=$!
for _ in $(seq 100); do [ -s "$trabalho/display" ] && break; sleep 0.1; done
[ -s "$trabalho/display" ] || { cat "$trabalho/xvfb.log" >&2; echo "caixapreta: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$trabalho/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

(cd "$loja" && exec env ZELIMO_HOME="$loja" "$bin") >"$trabalho/zelimo.log" 2>&1 &
zpid=$!

passo="start"
falha() {
  echo "caixapreta: $1 (step: $passo)" >&2
  echo "caixapreta: windows shown:" >&2
  janelas | sed 's/^/  /' >&2 || true
  [ -s "$trabalho/zelimo.log" ] && sed 's/^/  zelimo: /' "$trabalho/zelimo.log" >&2
  exit 1
}

# The shown top-level windows, "id<TAB>title" a line.
janelas() {
  local w
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    printf '%s\t%s\n' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

# The windows of the road; any other shown window is a message box.
conhecidas='^(Controle Comercial de Zelimos|Emissor de zelimos|Acesso ao Sistema|Abre caixa|Emitir Abastecimentos|Fechamento do Cupom|Qt Selection Owner for zelimo|zelimo)$'

teclas() { # window, keys…
  local w="$1"; shift
  xdotool windowfocus --sync "$w" 2>/dev/null || falha "window $w went away"
  xdotool key --clearmodifiers --delay 30 "$@"
}
digita() { # window, text
  xdotool windowfocus --sync "$1" 2>/dev/null || falha "window $1 went away"
  xdotool type --clearmodifiers --delay 30 "$2"
}

# Waits until the window titled $1 shows with no message box over it, and prints its id. A message box on
# the way is answered with Esc (OK, or No to a question) and its title logged. Gives up after $2 seconds.
espera() {
  local titulo="$1" limite=$(( $(date +%s) + ${2:-60} )) vista="" quieto=0 w t
  while [ "$(date +%s)" -lt "$limite" ]; do
    kill -0 "$zpid" 2>/dev/null || falha "the program ended while waiting for \"$titulo\""
    local caixa="" alvo=""
    while IFS=$'\t' read -r w t; do
      [ -z "$w" ] && continue
      if [ "$t" = "$titulo" ]; then alvo="$w"
      elif ! [[ "$t" =~ $conhecidas ]]; then caixa="$w"; fi
    done < <(janelas)
    if [ -n "$caixa" ]; then
      quieto=0
      # A box that stays for two looks is answered; a passing one (the wait box) is left alone.
      if [ "$caixa" = "$vista" ]; then
        echo "caixapreta: [$passo] box \"$(xdotool getwindowname "$caixa" 2>/dev/null)\" answered with Esc" >&2
        teclas "$caixa" Escape || true
        vista=""
      else
        vista="$caixa"
      fi
    elif [ -n "$alvo" ]; then
      # Shown, and no box came over it for a moment: the window is the cashier's.
      quieto=$((quieto + 1))
      if [ "$quieto" -ge 3 ]; then echo "$alvo"; return 0; fi
    else
      quieto=0
    fi
    sleep 0.3
  done
  falha "\"$titulo\" did not show within ${2:-60} s"
}

# Every window of the road lies on the 1024 x 768 screen, at least as large as given (width, height).
cabe() { # window, title, least width, least height
  local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "caixapreta: \"$2\" at $X,$Y, ${WIDTH}x$HEIGHT" >&2
  if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1024 ] || [ $((Y + HEIGHT)) -gt 768 ] ||
     [ "$WIDTH" -lt "$3" ] || [ "$HEIGHT" -lt "$4" ]; then
    falha "\"$2\" is at $X,$Y, ${WIDTH}x$HEIGHT: not on the screen or smaller than ${3}x$4"
  fi
}

# The first start upgrades the schema of the new database: that takes a while on a slow machine.
passo="login"
w=$(espera "Acesso ao Sistema" 240)
cabe "$w" "Acesso ao Sistema" 200 60
digita "$w" "ADMIN"
teclas "$w" Tab
digita "$w" "1234"
teclas "$w" Return

# No open session: the terminal says so and opens the opening dialog; Enter moves through its fields and
# presses "Confirmar".
passo="opening the session"
w=$(espera "Abre caixa" 60)
cabe "$w" "Abre caixa" 200 60
teclas "$w" Return
digita "$w" "50,00"
teclas "$w" Return Return

# The sales screen follows; one item by its barcode (Enter submits the code, the item queue takes it).
passo="sales screen"
w=$(espera "Emitir Abastecimentos" 60)
cabe "$w" "Emitir Abastecimentos" 640 400
digita "$w" "7896054409988"
teclas "$w" Return

# Alt+F closes the zelimo; until the queue has made the item, the terminal answers with a box: try again.
passo="closing screen"
fechamento=""
for tentativa in 1 2 3 4 5 6 7 8 9 10; do
  w=$(espera "Emitir Abastecimentos" 30)
  teclas "$w" alt+f
  for _ in $(seq 20); do
    fechamento=$(janelas | awk -F'\t' '$2 == "Fechamento do Cupom" {print $1; exit}')
    [ -n "$fechamento" ] && break
    sleep 0.2
  done
  [ -n "$fechamento" ] && break
done
[ -n "$fechamento" ] || falha "the closing screen did not open"
w=$(espera "Fechamento do Cupom" 30)
cabe "$w" "Fechamento do Cupom" 200 200
# F1: cash, the amount received being the amount due; the zelimo closes when it is paid.
passo="cash payment"
teclas "$w" F1

# Back on the sales screen, free for the next customer: leave it and the program.
passo="leaving"
w=$(espera "Emitir Abastecimentos" 60)
teclas "$w" alt+s
w=$(espera "Emissor de zelimos" 30)
cabe "$w" "Emissor de zelimos" 800 600
teclas "$w" alt+s
for _ in $(seq 100); do kill -0 "$zpid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$zpid" 2>/dev/null; then
  echo "caixapreta: the program did not end on Alt+S; stopped" >&2
  kill -KILL "$zpid" 2>/dev/null || true
fi
wait "$zpid" 2>/dev/null || true
zpid=""

# The sale in the till database, whole: one confirmed zelimo of the item's price, its one item, its cash
# payment of the same amount, and a session open with its opening amount.
passo="reading the till database"
consulta() {
  printf 'SET LIST OFF;\nSET HEADING OFF;\n%s\n' "$1" |
    isql-fb -q -b -ch UTF8 -user SYSDBA "$banco" | sed '/^[[:space:]]*$/d; s/^[[:space:]]*//; s/[[:space:]]*$//; s/[[:space:]]\{1,\}/ /g'
}
confere() { # what, expected, SQL
  local obtido
  obtido="$(consulta "$3")"
  if [ "$obtido" != "$2" ]; then
    echo "caixapreta: $1: expected \"$2\", found \"$obtido\"" >&2
    erros=$((erros + 1))
  fi
}
erros=0
confere "zelimos" "1" "select count(*) from zelimo;"
confere "the zelimo" "S 2.75 2.75 0.00 N" \
  "select confirmada, cast(valor as numeric(15,2)), cast(valor_total as numeric(15,2)),
          cast(coalesce(valor_troco, 0) as numeric(15,2)), coalesce(cancelado, 'N') from zelimo;"
confere "its items" "1 1 1.000 2.75 2.75" \
  "select i.num_item, i.idproduto, cast(i.quantidade as numeric(15,3)), cast(i.valor as numeric(15,2)),
          cast(i.valor_total as numeric(15,2)) from zelimo_itens i;"
confere "its payments" "0 2.75" \
  "select f.tipo_documento, cast(f.valor as numeric(15,2)) from zelimo_formapag f;"
confere "payments of other zelimos" "0" \
  "select count(*) from zelimo_formapag f where not exists (select 1 from zelimo z where z.id = f.idzelimo);"
confere "the session" "50.00 N" "select cast(valor_abertura as numeric(15,2)), fechado from caixa;"
[ "$erros" -eq 0 ] || falha "$erros check(s) of the till database failed"
echo "caixapreta: the sale is in the till database, whole"
