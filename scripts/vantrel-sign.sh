#!/bin/sh
# Signs an update for the self-updater and builds the package.
#
#   scripts/vantrel-sign.sh keygen KEY.pem          new Ed25519 key pair; prints the
#                                                   public key for [api] updkey
#   scripts/vantrel-sign.sh sign KEY.pem PROGRAM    PROGRAM.sig
#   scripts/vantrel-sign.sh package KEY.pem PROGRAM OUTDIR
#        OUTDIR/vantrel.fmy (a zip of PROGRAM and PROGRAM.sig) and
#        OUTDIR/vantrel.fmy.sig; put both under /down/ on the download host.
#
# The private key never leaves the publisher's machine. RSA keys work too
# (RSA-PSS with SHA-256).
set -eu

sign() {  # key file out
  case "$(openssl pkey -in "$1" -noout -text 2>/dev/null | head -n1)" in
    *ED25519*) openssl pkeyutl -sign -rawin -inkey "$1" -in "$2" -out "$3" ;;
    *) openssl dgst -sha256 -sign "$1" -sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:digest \
         -out "$3" "$2" ;;
  esac
}

cmd=${1:-}
case "$cmd" in
  keygen)
    [ $# -eq 2 ] || { echo "usage: $0 keygen KEY.pem" >&2; exit 2; }
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    printf 'updkey='
    openssl pkey -in "$2" -pubout -outform DER | base64 -w0
    echo
    ;;
  sign)
    [ $# -eq 3 ] || { echo "usage: $0 sign KEY.pem FILE" >&2; exit 2; }
    sign "$2" "$3" "$3.sig"
    ;;
  package)
    [ $# -eq 4 ] || { echo "usage: $0 package KEY.pem PROGRAM OUTDIR" >&2; exit 2; }
    key=$2 prog=$3 out=$4
    size=$(wc -c < "$prog")
    [ "$size" -ge 102400 ] || { echo "$prog: shorter than 102400 bytes" >&2; exit 1; }
    [ "$(head -c4 "$prog" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || { echo "$prog: not an ELF program" >&2; exit 1; }
    mkdir -p "$out"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    name=$(basename "$prog")
    cp "$prog" "$work/$name"
    sign "$key" "$work/$name" "$work/$name.sig"
    rm -f "$out/vantrel.fmy"
    (cd "$work" && python3 -c 'import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
for n in sys.argv[2:]: z.write(n)
z.close()' "$work/vantrel.fmy" "$name" "$name.sig")
    mv "$work/vantrel.fmy" "$out/vantrel.fmy"
    sign "$key" "$out/vantrel.fmy" "$out/vantrel.fmy.sig"
    echo "$out/vantrel.fmy"
    ;;
  *)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
