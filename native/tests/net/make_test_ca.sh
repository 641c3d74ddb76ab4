#!/bin/sh
# Makes the certificates of the HTTP client tests in the given directory: a test CA with a
# server certificate for localhost and 127.0.0.1, a certificate from that CA for another name
# only, and an unrelated CA with its own certificate for the same names.
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"

make_ca() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 \
    -keyout "$1.key" -out "$1.pem" -subj "/CN=$2" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
    2>/dev/null
}

make_leaf() {
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" >"$1.ext"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
    -keyout "$1.key" -out "$1.csr" -subj "/CN=$1" 2>/dev/null
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 \
    -extfile "$1.ext" -out "$1.pem" 2>/dev/null
}

make_ca ca "PRAVIK test CA"
make_ca foreign_ca "Unrelated test CA"
make_leaf server ca "DNS:localhost,IP:127.0.0.1"
make_leaf wrong_name ca "DNS:wrong.invalid"
make_leaf foreign_server foreign_ca "DNS:localhost,IP:127.0.0.1"
