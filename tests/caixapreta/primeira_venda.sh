#!/usr/bin/env bash
# The first day of a shop, driven from outside as a newcomer drives it: scripts/run on a program folder of its
# own (a fresh till database and the demo back office), the real program on a virtual X display of 1024 x 768,
# keys sent to the windows it opens, each step waiting for its window's title:
#   first start: the state list, the company settings; the terminal is closed and started again;
#   login with the default user; the tax-table file question and the session opening are put off; the pull
#   from the demo back office ("Atualizar dados caixa"); the session opened; two demo products sold by
#   barcode and paid in cash through the closing screen; the session closed; the terminal left;
# then the till database is read back: the company, the pulled products, the sale whole, the closed session.
#   tests/caixapreta/primeira_venda.sh PROGRAM
# Every box the program shows is read from its log of boxes (category zelimo.caixas) and must be one of the
# road's expected questions below; every window must lie on the screen. Every wait is bounded, and so is the
# whole run (ZELIMO_CAIXAPRETA_LIMITE seconds, 840 by default); it fails saying where it stood.
set -euo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$(cd "$(dirname "${1:?usage: primeira_venda.sh PROGRAM}")" && pwd)/$(basename "$1")"
for ferramenta in Xvfb xdotool xwininfo isql-fb; do
  command -v "$ferramenta" >/dev/null || { echo "caixapreta: $ferramenta not installed (scripts/setup)" >&2; exit 1; }
done
inicio=$(date +%s)
fim_total=$(( inicio + ${ZELIMO_CAIXAPRETA_LIMITE:-840} ))

trabalho="$(mktemp -d /tmp/zelimo-caixapreta.XXXXXX)"
# The demo back office runs as the postgres user when the run is root's: it must reach its folder.
chmod 755 "$trabalho"
loja="$trabalho/loja"
mkdir -p "$loja"
banco="$loja/Dados/DADOS.FDB"
log="$trabalho/zelimo.log"
: >"$log"
xpid="" rpid=""

# The terminal of the run (scripts/run and the program it starts) ends; its demo back office with it.
para_terminal() {
  [ -n "$rpid" ] || return 0
  local filho
  for filho in $(pgrep -P "$rpid" 2>/dev/null); do kill -KILL "$filho" 2>/dev/null || true; done
  wait "$rpid" 2>/dev/null || true
  rpid=""
}
encerra() {
  para_terminal
  # scripts/run stops its demo back office when it ends; should it have been cut short, it is stopped here.
  if [ -f "$loja/demo-pg/data/postmaster.pid" ]; then
    local pgbin as_pg=()
    pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
    [ "$(id -u)" -eq 0 ] && as_pg=(runuser -u postgres --)
    "${as_pg[@]}" "$pgbin/pg_ctl" -D "$loja/demo-pg/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${ZELIMO_CAIXAPRETA_GUARDA:-0}" = 1 ]; then echo "caixapreta: files kept in $trabalho"; else rm -rf "$trabalho"; fi
}
trap encerra EXIT

# The embedded engine's lock and temp folders, the runtime folder that holds the one-copy lock and the
# installation key of the run's own: runs side by side never meet, and nothing of the machine is touched.
export XDG_RUNTIME_DIR="$trabalho/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export FIREBIRD_LOCK="$trabalho/firebird/lock" FIREBIRD_TMP="$trabalho/firebird/tmp"
mkdir -p "$FIREBIRD_LOCK" "$FIREBIRD_TMP"
export ZELIMO_KEYFILE="$trabalho/zelimo.key"
# The printers of the run: no personal or machine default printer (~/.cups/lpoptions, /etc/cups/lpoptions and
# client.conf) and no CUPS server (a socket nothing listens on), so the first day's documents never reach
# the machine's printer and the till is told, once, that it has none, as a new till is.
export HOME="$trabalho/home" CUPS_SERVERROOT="$trabalho/cups" CUPS_SERVER="$trabalho/cups/sem-servidor.sock"
mkdir -p "$HOME/.cups" "$CUPS_SERVERROOT"
unset LPDEST PRINTER

# A display of its own (the server picks a free number and tells it).
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9>"$trabalho/display" 2>"$trabalho/xvfb.log" &
xpid=$!
for _ in $(seq 100); do [ -s "$trabalho/display" ] && break; sleep 0.1; done
[ -s "$trabalho/display" ] || { cat "$trabalho/xvfb.log" >&2; echo "caixapreta: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$trabalho/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_MESSAGE_PATTERN

# The terminal as a shop starts it: scripts/run on the shop's folder, with the program already built.
inicia_terminal() {
  echo "caixapreta: --- scripts/run" >>"$log"
  # A new process may be given the window ids of the one before.
  conferidas=() respondidas=()
  (exec env ZELIMO_HOME="$loja" ZELIMO_PROGRAMA="$bin" QT_LOGGING_RULES="zelimo.caixas.info=true" \
     "$top/scripts/run") >>"$log" 2>&1 &
  rpid=$!
}

passo="start"
falha() {
  echo "caixapreta: $1 (step: $passo)" >&2
  echo "caixapreta: windows shown:" >&2
  janelas | sed 's/^/  /' >&2 || true
  [ -s "$log" ] && sed 's/^/  zelimo: /' "$log" >&2
  exit 1
}

# ---- Windows ------------------------------------------------------------------------------------------

# The shown top-level windows but the pop-ups (menus, lists, tips: override-redirect), "id<TAB>title" a line.
janelas() {
  local w nome
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' && continue
    nome="$(xdotool getwindowname "$w" 2>/dev/null)" || continue
    printf '%s\t%s\n' "$w" "$nome"
  done
}

# The windows of the road. The wait dialog has no title of its own (the program's name, as a box of the
# program's name has): it is told from such a box by the log.
estrada='^(Controle Comercial de Zelimos|Emissor de zelimos|UF|Cadastro de Empresa e Configurações|Acesso ao Sistema|Abre caixa|Emitir Abastecimentos|Fechamento do Cupom|Liberação|Fecha Jornada Fiscal|Qt Selection Owner for zelimo)$'
titulo_aguarde="Emissor de Zelimo"
# A window of the road that is not one of the program's boxes, with the key that answers it: the tax-table
# file the first login asks for (a new shop has none yet).
declare -A janelas_respostas=(["Tabela do IBPT (arquivo .csv)"]=Escape)

# Every window of the road lies on the 1024 x 768 screen; the least size given is checked too.
declare -A conferidas=()
cabe() { # window, title[, least width, least height]
  local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 0
  # A window on its way out (hidden between two looks) has no size.
  [ "$WIDTH" -gt 0 ] && [ "$HEIGHT" -gt 0 ] || return 0
  if [ -z "${conferidas[$1]:-}" ]; then
    echo "caixapreta: [$passo] \"$2\" at $X,$Y, ${WIDTH}x$HEIGHT" >&2
    conferidas[$1]=1
  fi
  if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt 1024 ] || [ $((Y + HEIGHT)) -gt 768 ] ||
     [ "$WIDTH" -lt "${3:-1}" ] || [ "$HEIGHT" -lt "${4:-1}" ]; then
    falha "\"$2\" is at $X,$Y, ${WIDTH}x$HEIGHT: not on the screen or smaller than ${3:-1}x${4:-1}"
  fi
}

# The window's rectangle as "x y width height".
retangulo() {
  local WIDTH=0 HEIGHT=0 X=0 Y=0 WINDOW=0 SCREEN=0
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || true
  echo "$X $Y $WIDTH $HEIGHT"
}

# The shown windows that lie over the window $1, partly or whole (the X server's stacking order, which
# xwininfo lists top first, without a window manager), "title" a line.
por_cima() {
  local alvo="$1" id w t x y l a ax ay al aa
  declare -A visiveis=()
  while IFS=$'\t' read -r w t; do visiveis[$w]="$t"; done < <(janelas)
  read -r ax ay al aa < <(retangulo "$alvo")
  for id in $(xwininfo -root -children 2>/dev/null | grep -o '^ *0x[0-9a-f]*'); do
    w=$(printf '%d' "$id")
    [ "$w" = "$alvo" ] && break
    [ -n "${visiveis[$w]:-}" ] || continue
    read -r x y l a < <(retangulo "$w")
    if [ "$x" -lt $((ax + al)) ] && [ "$ax" -lt $((x + l)) ] && [ "$y" -lt $((ay + aa)) ] && [ "$ay" -lt $((y + a)) ]; then
      echo "${visiveis[$w]}"
    fi
  done
}

teclas() { # window, keys…
  local w="$1"; shift
  xdotool windowfocus --sync "$w" 2>/dev/null || falha "window $w went away"
  xdotool key --clearmodifiers --delay 40 "$@"
}
# The same for a box that may close between the look and the key: nothing is sent to a box already gone.
teclas_se_houver() { # window, keys…
  local w="$1"; shift
  xdotool windowfocus --sync "$w" 2>/dev/null && xdotool key --clearmodifiers --delay 40 "$@" || true
}
digita() { # window, text
  xdotool windowfocus --sync "$1" 2>/dev/null || falha "window $1 went away"
  xdotool type --clearmodifiers --delay 40 "$2"
}

# ---- The boxes ------------------------------------------------------------------------------------------

# The boxes a newcomer meets on the road, as "title: text" patterns, with the key that answers each (Return:
# the default button, Sim or OK; Escape closes the sales screen's notices). Any other box fails the run.
esperadas=(
  '^Informação: Não há caixa aberto para realização do procedimento!$|Return'
  '^Confirmação: Deseja enviar dados do caixa para o servidor\?$|Return'
  '^Confirmação: Atualização geral para clientes\?$|Return'
  '^Confirmação: Atualização geral para produtos\?$|Return'
  # A till without a printer is told so once, at its first print (the session opening's slip).
  '^Aviso: Nenhuma impressora definida neste caixa: .*Impressora Padrão.*$|Return'
  '^Confirmação: Confirma o fechamento do caixa aberto para ADMINISTRADOR$|Return'
  # Alt+F while the item queue is still making the items.
  '^Mensagem de sistema: (Aguarde a impressão de todos os itens!|Não há itens incluídos no zelimoS!|Não há um zelimo em andamento para fechamento!)$|Escape'
  # The cash sale leaves money in the drawer, above the default withdrawal threshold (0).
  '^Mensagem de sistema: Favor fazer a retirada!$|Escape'
)
# Platform texts left in English.
ingles='\b([Tt]he|is|not|must|have|[Vv]alue|[Vv]alid|[Ee]rror|[Ff]ailed|[Aa]borted|[Ff]ield|[Cc]annot|[Uu]nknown|[Ii]nvalid|[Mm]issing|[Pp]roperty|[Ww]arning)\b'

janela=""          # the window espera waited for
lidas=0            # lines of the log read so far
pendentes=()       # boxes shown and not answered yet: "title<TAB>key"
aguarde=""         # the wait dialog shows
declare -A respondidas=()  # window id -> polls since it was answered

# Reads the log's new lines: each box is checked against the road and queued to be answered.
le_log() {
  local total linha corpo titulo texto chave e
  total=$(wc -l <"$log")
  [ "$total" -gt "$lidas" ] || return 0
  while IFS= read -r linha; do
    case "$linha" in
      # A notice closed: before the notices themselves, whose pattern it also fits.
      *"zelimo.caixas: resposta "* | *"zelimo.caixas: mensagem fechada "*)
        [ ${#pendentes[@]} -gt 0 ] && pendentes=("${pendentes[@]:1}")
        ;;
      *"zelimo.caixas: caixa "* | *"zelimo.caixas: mensagem "*)
        corpo="${linha#*zelimo.caixas: * \"}"
        titulo="${corpo%%\": *}"
        texto="${corpo#*\": }"
        texto="${texto% \[*\]}"
        echo "caixapreta: [$passo] box \"$titulo\": $texto" >&2
        [[ "$titulo: $texto" =~ $ingles ]] && falha "a box in English: \"$titulo\": $texto"
        chave=""
        for e in "${esperadas[@]}"; do
          if [[ "$titulo: $texto" =~ ${e%|*} ]]; then chave="${e##*|}"; break; fi
        done
        [ -n "$chave" ] || falha "a box not of the road: \"$titulo\": $texto"
        pendentes+=("$titulo"$'\t'"$chave")
        ;;
      *"zelimo.caixas: pergunta "*)
        falha "an input box not of the road: ${linha#*zelimo.caixas: pergunta }"
        ;;
      *"zelimo.caixas: janela "*)
        echo "caixapreta: [$passo] window ${linha#*zelimo.caixas: janela }" >&2
        ;;
      *"zelimo.caixas: aguarde fechado"*) aguarde="" ;;
      *"zelimo.caixas: aguarde: "*) aguarde="${linha#*zelimo.caixas: aguarde: }" ;;
    esac
  done < <(tail -n "+$((lidas + 1))" "$log" | head -n "$((total - lidas))")
  lidas=$total
}

# Answers the first box still waiting, once its window shows (the newest window of its title).
responde_caixa() {
  local titulo="${pendentes[0]%%$'\t'*}" chave="${pendentes[0]##*$'\t'}" w t alvo=""
  while IFS=$'\t' read -r w t; do
    [ "$t" = "$titulo" ] && { [ -z "$alvo" ] || [ "$w" -gt "$alvo" ]; } && alvo="$w"
  done < <(janelas)
  [ -n "$alvo" ] || return 0
  cabe "$alvo" "$titulo"
  local cobre
  cobre="$(por_cima "$alvo" | paste -sd ',' -)"
  [ -z "$cobre" ] || falha "the box \"$titulo\" is shown under \"$cobre\""
  # A key may be lost while the box takes the focus: sent again when the box stays for a few looks.
  local vezes="${respondidas[$alvo]:-0}"
  if [ $((vezes % 10)) -eq 0 ]; then teclas_se_houver "$alvo" "$chave"; fi
  respondidas[$alvo]=$((vezes + 1))
}

# Waits until the window titled $1 shows with no box over it and the wait dialog closed, answering the
# boxes of the road on the way, and leaves its id in $janela. Gives up after $2 seconds (60 by default).
espera() {
  local titulo="$1" limite=$(( $(date +%s) + ${2:-60} )) quieto=0 estranha="" w t alvo outra
  [ "$limite" -gt "$fim_total" ] && limite=$fim_total
  while [ "$(date +%s)" -lt "$limite" ]; do
    [ -n "$rpid" ] && ! kill -0 "$rpid" 2>/dev/null && { le_log; falha "the program ended while waiting for \"$titulo\""; }
    le_log
    if [ ${#pendentes[@]} -gt 0 ]; then
      quieto=0
      responde_caixa
      sleep 0.3
      continue
    fi
    alvo="" outra=""
    while IFS=$'\t' read -r w t; do
      if [[ "$t" =~ $estrada ]]; then
        cabe "$w" "$t"
        [ "$t" = "$titulo" ] && alvo="$w"
      elif [ "$t" = "$titulo_aguarde" ]; then
        cabe "$w" "$t"
      elif [ -n "${janelas_respostas[$t]:-}" ]; then
        cabe "$w" "$t"
        outra="$w"
        # Answered when it stays for two looks (its window may be on its way out).
        if [ "$estranha" = "$w" ]; then
          echo "caixapreta: [$passo] \"$t\" answered with ${janelas_respostas[$t]}" >&2
          teclas_se_houver "$w" "${janelas_respostas[$t]}"
          estranha=""
        else
          estranha="$w"
        fi
      else
        cabe "$w" "$t"
        outra="$w"
        if [ "$estranha" = "$w" ]; then falha "a window not of the road: \"$t\""; fi
        estranha="$w"
      fi
    done < <(janelas)
    if [ -n "$alvo" ] && [ -z "$outra" ] && [ -z "$aguarde" ]; then
      # Shown, and nothing came over it for a moment: the window is the newcomer's.
      quieto=$((quieto + 1))
      if [ "$quieto" -ge 3 ]; then
        # The newcomer must see the window: nothing of the program lies over it.
        local cobre
        cobre="$(por_cima "$alvo" | paste -sd ',' -)"
        [ -z "$cobre" ] || falha "\"$titulo\" is shown under \"$cobre\""
        janela="$alvo"
        return 0
      fi
    else
      quieto=0
    fi
    sleep 0.3
  done
  [ "$(date +%s)" -ge "$fim_total" ] && falha "the run's limit was reached while waiting for \"$titulo\""
  falha "\"$titulo\" did not show within ${2:-60} s (or something stayed over it)"
}

# Waits, answering the road's boxes, until the log holds a line matching $1 after line $2; $3 seconds.
espera_log() {
  local padrao="$1" desde="$2" limite=$(( $(date +%s) + ${3:-60} ))
  [ "$limite" -gt "$fim_total" ] && limite=$fim_total
  while [ "$(date +%s)" -lt "$limite" ]; do
    le_log
    # grep reads to the end (no -q): stopping at the match would end tail by SIGPIPE, a failure under pipefail.
    tail -n "+$((desde + 1))" "$log" | grep -- "$padrao" >/dev/null && return 0
    [ ${#pendentes[@]} -gt 0 ] && responde_caixa
    sleep 0.3
  done
  falha "the program did not show \"$padrao\" within ${3:-60} s"
}

# Waits for the program (and scripts/run with its demo back office) to end by itself, within $1 seconds.
espera_fim() {
  local limite=$(( $(date +%s) + ${1:-60} )) rc=0
  [ "$limite" -gt "$fim_total" ] && limite=$fim_total
  while kill -0 "$rpid" 2>/dev/null && [ "$(date +%s)" -lt "$limite" ]; do
    le_log
    [ ${#pendentes[@]} -gt 0 ] && responde_caixa
    sleep 0.3
  done
  kill -0 "$rpid" 2>/dev/null && falha "the program did not end within ${1:-60} s"
  wait "$rpid" || rc=$?
  rpid=""
  le_log
  [ "$rc" -eq 0 ] || falha "the program ended with status $rc"
}

# ---- First start: the state list and the company settings ----------------------------------------------------

inicia_terminal
# The first start makes the demo back office and upgrades the schema of the new database: that takes a
# while on a slow machine.
passo="first start: the state list"
espera "UF" 300; w=$janela
cabe "$w" "UF" 300 200
teclas "$w" F2
espera "UF" 60; w=$janela
teclas "$w" F10

passo="first start: the company settings"
espera "Cadastro de Empresa e Configurações" 60; w=$janela
cabe "$w" "Cadastro de Empresa e Configurações" 400 300
# The company page: from the page tabs to the first field, then field by field (Tab); the state is chosen
# in its list by typing its name's start, and leaving the city code checks it against the IBGE list.
teclas "$w" Tab Tab Tab Tab
for campo in "LOJA DEMO LTDA" "LOJA DEMO" "RUA DAS FLORES" "100" "" "CENTRO" "SAO PAULO" "SAO" "01001000" \
             "11222333000181" "ISENTO" "" "3550308"; do
  [ -n "$campo" ] && digita "$w" "$campo"
  teclas "$w" Tab
done
espera "Cadastro de Empresa e Configurações" 30; w=$janela
teclas "$w" F4
espera "Cadastro de Empresa e Configurações" 30; w=$janela
teclas "$w" F10

# No login follows the first run: the newcomer leaves and starts the terminal again.
passo="first start: leaving"
espera "Emissor de zelimos" 60; w=$janela
cabe "$w" "Emissor de zelimos" 800 600
teclas "$w" alt+s
espera_fim 60

# ---- Second start: login, the pull, the session ---------------------------------------------------------

inicia_terminal
passo="login"
espera "Acesso ao Sistema" 180; w=$janela
cabe "$w" "Acesso ao Sistema" 200 60
# The default user and its initial password, as the README gives them.
digita "$w" "ADMIN"
teclas "$w" Tab
digita "$w" "1234"
teclas "$w" Return

# The tax-table file is put off (answered in passing), the terminal says there is no open session and
# offers to open one: put off too, the products come first. The sales screen says it again.
passo="putting the session off"
espera "Abre caixa" 120; w=$janela
cabe "$w" "Abre caixa" 200 60
teclas "$w" Escape

passo="pull"
espera "Emissor de zelimos" 60; w=$janela
cabe "$w" "Emissor de zelimos" 800 600
antes=$(wc -l <"$log")
# "Atualizar dados caixa" in the ribbon's group "Sistema" (a mouse click: the item has no key).
xdotool mousemove --window "$w" 479 197 click 1
espera_log 'zelimo.caixas: caixa "Confirmação": Deseja enviar dados do caixa para o servidor?' "$antes" 30
espera_log 'zelimo.caixas: aguarde: Integrando dados dos caixa com o servidor!' "$antes" 60
espera_log 'zelimo.caixas: aguarde fechado' "$(grep -n 'aguarde: Integrando dados dos caixa' "$log" | tail -n 1 | cut -d: -f1)" 180
espera "Emissor de zelimos" 60; w=$janela

passo="opening the session"
teclas "$w" alt+o
espera "Abre caixa" 60; w=$janela
# Enter moves through its fields and presses "Confirmar".
teclas "$w" Return
digita "$w" "50,00"
teclas "$w" Return Return
espera "Emissor de zelimos" 60; w=$janela

# ---- The sale ---------------------------------------------------------------------------------------------

passo="sales screen"
teclas "$w" alt+v
espera "Emitir Abastecimentos" 60; w=$janela
cabe "$w" "Emitir Abastecimentos" 640 400
# Two demo products by their barcodes (Enter submits the code, the item queue takes it): the mineral water
# and the cola of the promotion.
for codigo in 7891234000019 7891234000026; do
  digita "$w" "$codigo"
  teclas "$w" Return
  espera "Emitir Abastecimentos" 30; w=$janela
done

# Alt+F closes the zelimo; until the queue has made the items, the screen says so: try again.
passo="closing screen"
fechamento=""
for _ in 1 2 3 4 5 6 7 8 9 10; do
  espera "Emitir Abastecimentos" 30; w=$janela
  teclas "$w" alt+f
  for _ in $(seq 20); do
    # awk reads every line (no exit): janelas, cut short, would fail the assignment under pipefail.
    fechamento=$(janelas | awk -F'\t' '$2 == "Fechamento do Cupom" && !f {print $1; f = 1}')
    [ -n "$fechamento" ] && break
    sleep 0.2
  done
  [ -n "$fechamento" ] && break
done
[ -n "$fechamento" ] || falha "the closing screen did not open"
espera "Fechamento do Cupom" 30; w=$janela
cabe "$w" "Fechamento do Cupom" 200 200
# F1: cash, the amount received being the amount due; the zelimo closes when it is paid.
passo="cash payment"
teclas "$w" F1

# Back on the sales screen, free for the next customer: leave it.
passo="leaving the sales screen"
espera "Emitir Abastecimentos" 90; w=$janela
teclas "$w" alt+s

# ---- Closing the session and leaving --------------------------------------------------------------------

passo="closing the session"
espera "Emissor de zelimos" 30; w=$janela
teclas "$w" alt+p
# The closing is released by an administrator: the default user again.
espera "Liberação" 30; w=$janela
cabe "$w" "Liberação" 150 60
digita "$w" "ADMIN"
teclas "$w" Return
digita "$w" "1234"
teclas "$w" Return
# The closing withdrawal: the whole drawer (the opening 50,00 and the sale's 10,99).
espera "Fecha Jornada Fiscal" 30; w=$janela
cabe "$w" "Fecha Jornada Fiscal" 150 60
digita "$w" "60,99"
teclas "$w" Return Return

passo="leaving"
espera "Emissor de zelimos" 60; w=$janela
teclas "$w" alt+s
espera_fim 60
[ -f "$loja/demo-pg/data/postmaster.pid" ] && falha "the demo back office is still running after scripts/run ended"

# ---- The till database ----------------------------------------------------------------------------------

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
# The company as typed in the first-run settings, and its settings' defaults.
confere "the company" "LOJA DEMO LTDA SP 3550308 11222333000181" \
  "select razao_social, uf, cod_municipio, cnpj_cpf from empresa;"
confere "its settings" "1 1 1 1 1" \
  "select id_empresa, cliente_padrao, vendedor_padrao, classifica_padrao, formapag_padrao from config;"
# The pull: the demo's thirty products and its employees' logins.
confere "the pulled products" "30" "select count(*) from produtos;"
confere "the pulled logins" "JOAO MARIA PAULA" \
  "select cast(list(usuario, ' ') as varchar(100))
     from (select usuario from usuarios where usuario in ('MARIA', 'JOAO', 'PAULA') order by usuario);"
# One confirmed zelimo: the water at its price and the cola at its promotion's, paid in cash, no change.
confere "zelimos" "1" "select count(*) from zelimo;"
confere "the zelimo" "S 10.99 0.00 N" \
  "select confirmada, cast(valor_total as numeric(15,2)), cast(coalesce(valor_troco, 0) as numeric(15,2)),
          coalesce(cancelado, 'N') from zelimo;"
confere "its items" "1 7891234000019 1.000 2.50 2.50
2 7891234000026 1.000 8.49 8.49" \
  "select i.num_item, p.ean13, cast(i.quantidade as numeric(15,3)), cast(i.valor as numeric(15,2)),
          cast(i.valor_total as numeric(15,2))
     from zelimo_itens i join produtos p on p.id = i.idproduto order by i.num_item;"
confere "its payments" "0 10.99" \
  "select f.tipo_documento, cast(f.valor as numeric(15,2)) from zelimo_formapag f;"
confere "payments of other zelimos" "0" \
  "select count(*) from zelimo_formapag f where not exists (select 1 from zelimo z where z.id = f.idzelimo);"
# One session, closed today with its totals: opened with 50,00, the sale in, the closing withdrawal out.
confere "the session" "50.00 0.00 S 1" \
  "select cast(valor_abertura as numeric(15,2)), cast(valor_fechamento as numeric(15,2)), fechado,
          iif(data_fechamento = current_date, 1, 0) from caixa;"
confere "its movements" "C 50.00
C 10.99
D 60.99" \
  "select dc, cast(valor as numeric(15,2)) from caixa_mov order by id;"
[ "$erros" -eq 0 ] || falha "$erros check(s) of the till database failed"
echo "caixapreta: the first day is in the till database, whole ($(( $(date +%s) - inicio )) s)"
