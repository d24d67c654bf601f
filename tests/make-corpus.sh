#!/usr/bin/env bash
# Makes the reader's corpus from text this machine has: the Japanese, French,
# German, Russian and Chinese manual pages of Debian's packages and the
# names of dpkg's THANKS, each put into the encodings its writers used, by
# iconv and nkf, together with what those tools make of each file:
#
#   OUT/corpus.txt     one line a file: FILE ENCODING GUESS, ENCODING as
#                      iconv names it, GUESS nkf --guess's first word ("-"
#                      for a code page nkf does not judge)
#   OUT/FILE           the file
#   OUT/FILE.cp932     a Japanese file as code page 932 bytes (iconv)
#   OUT/FILE.utf-8     its characters as UTF-8 (iconv), for a Japanese or
#                      Unicode file
#   OUT/FILE.cpN.utf-8 a code page file's characters read in code page N
#                      (iconv), for each N whose reading iconv takes
#
#   make-corpus.sh OUT
set -euo pipefail
out=$1
rm -rf "$out"
mkdir -p "$out"
cd "$out"

# The first of the files named that this machine has.
first() {
    for f in "$@"; do
        if [ -f "$f" ]; then
            echo "$f"
            return
        fi
    done
    echo "make-corpus.sh: none of $* is here (the manual pages of man-db, apt, dpkg)" >&2
    exit 1
}

add() {   # FILE ENCODING GUESS
    echo "$1 $2 $3" >> corpus.txt
}

guess() {
    nkf --guess "$1" | cut -d' ' -f1
}

# Japanese text in EUC-JP, without the lines of JIS X 0212 characters (0x8F),
# which code page 932 has no form for, then the same in every other form.
japanese() {   # NAME SOURCE...
    local name=$1
    shift
    zcat -f "$@" | iconv -c -f UTF-8 -t EUC-JP | LC_ALL=C grep -av $'\x8f' > "$name.euc-jp" || true
    nkf -E -s -x "$name.euc-jp" > "$name.shift-jis"
    nkf -E -j -x "$name.euc-jp" > "$name.iso-2022-jp"
    iconv -f EUC-JP -t UTF-8 "$name.euc-jp" > "$name.utf-8"
    iconv -f EUC-JP -t UTF-16 "$name.euc-jp" > "$name.utf-16"
    local form encoding
    for form in shift-jis:CP932 euc-jp:EUC-JP iso-2022-jp:ISO-2022-JP; do
        encoding=${form#*:}
        form=${form%%:*}
        iconv -f "$encoding" -t CP932 "$name.$form" > "$name.$form.cp932"
        iconv -f CP932 -t UTF-8 "$name.$form.cp932" > "$name.$form.utf-8"
        add "$name.$form" "$encoding" "$(guess "$name.$form")"
    done
    cp "$name.utf-8" "$name.utf-8.utf-8"
    iconv -f UTF-16 -t UTF-8 "$name.utf-16" > "$name.utf-16.utf-8"
    add "$name.utf-8" UTF-8 "$(guess "$name.utf-8")"
    add "$name.utf-16" UTF-16 "$(guess "$name.utf-16")"
}

# Text of a code page, and its characters read in each code page iconv takes it in.
codepage() {   # NAME ENCODING SOURCE...
    local name=$1 encoding=$2
    shift 2
    zcat -f "$@" | iconv -c -f UTF-8 -t "$encoding" > "$name" || true
    local page
    for page in 1252 1251 936 932; do
        iconv -f "CP$page" -t UTF-8 "$name" > "$name.cp$page.utf-8" 2>/dev/null || rm -f "$name.cp$page.utf-8"
    done
    add "$name" "$encoding" -
}

man=/usr/share/man
japanese man-ja "$(first $man/ja/man1/man.1.gz)"
japanese apt-get-ja "$(first $man/ja/man8/apt-get.8.gz $man/ja/man1/apt.1.gz)"
japanese dpkg-split-ja "$(first $man/ja/man1/dpkg-split.1.gz $man/ja/man1/dpkg-deb.1.gz)"
# Well over the reader's look-ahead: every Japanese page there is.
japanese all-ja $man/ja/man*/*.gz

codepage thanks.latin1 ISO-8859-1 "$(first /usr/share/doc/dpkg/THANKS.gz /usr/share/doc/dpkg/THANKS)"
codepage man-fr.latin1 ISO-8859-1 "$(first $man/fr/man1/man.1.gz $man/fr/man1/apropos.1.gz)"
codepage man-de.latin1 ISO-8859-1 "$(first $man/de/man1/man.1.gz $man/de/man1/apropos.1.gz)"
codepage man-ru.cp1251 CP1251 "$(first $man/ru/man1/man.1.gz $man/ru/man1/apropos.1.gz)"
codepage man-zh.gbk GBK "$(first $man/zh_CN/man1/man.1.gz $man/zh_CN/man1/apropos.1.gz)"
