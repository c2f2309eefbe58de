# The converters the standard-output tests hold to the same rules as the other programs, each with
# a demo song of its kind: a program and a song a row. Sourced; a new converter is a new row.
converters=("rcp2smf RONDO.RCP" "sng2smf KOHAKU.SNG" "mm2smf MARCH.MMC")
# Each converter the shipped quon.cfg runs has its row.
shipped=$(grep -o '%QUON_BIN%/[a-z0-9]*2smf' "$(dirname "${BASH_SOURCE[0]}")/../../quon.cfg" | sort -u)
for converter in $shipped; do
  converter=${converter#%QUON_BIN%/}
  case " ${converters[*]} " in
    *" $converter "*) ;;
    *) echo "FAIL: $converter, which quon.cfg runs, has no row in converters.sh"; exit 1 ;;
  esac
done
