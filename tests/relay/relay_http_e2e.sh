# Runs relay_http_test ($1) in a namespace with only loopback, where relay.tavro.invalid is
# 127.0.0.1 and the system store trusts a test CA: certificates for the relay's name from that
# CA, one for another name from it, and one for the relay's name from a CA nobody trusts.
if [ -z "${RELAY_HTTP_NETNS:-}" ]; then
  exec env RELAY_HTTP_NETNS=1 unshare -n -m --propagation private bash "$0" "$@"
fi
source "$(dirname "$0")/../e2e/lib.sh"
test_program=$(readlink -f "$1")
ip link set lo up
umask 077

# ca NAME: a CA; cert NAME CA HOST: a certificate for HOST signed by CA.
ca() {
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=TAVRO test $1" \
    -keyout "$work/$1.key" -out "$work/$1.crt" 2>/dev/null
}
cert() {
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=$3" \
    -keyout "$work/$1.key" -out "$work/$1.csr" 2>/dev/null
  printf 'subjectAltName=DNS:%s\n' "$3" >"$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$2.crt" -CAkey "$work/$2.key" -CAcreateserial -days 2 \
    -extfile "$work/$1.ext" -out "$work/$1.crt" 2>/dev/null
}
ca trusted-ca
ca untrusted-ca
cert relay trusted-ca relay.tavro.invalid
cert other-name trusted-ca other.tavro.invalid
cert other-ca untrusted-ca relay.tavro.invalid
cat /etc/ssl/certs/ca-certificates.crt "$work/trusted-ca.crt" >"$work/bundle.crt"
printf '127.0.0.1 localhost relay.tavro.invalid\n' >"$work/hosts"
mount --bind "$work/bundle.crt" /etc/ssl/certs/ca-certificates.crt
mount --bind "$work/hosts" /etc/hosts
RELAY_TEST_CERTS=$work "$test_program"
