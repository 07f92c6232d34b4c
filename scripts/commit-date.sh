# Sourced by the packaging scripts: SOURCE_DATE_EPOCH, the date every file and entry of the
# package carries (CPack's archive, the changelog), is the time of the commit being packaged, so
# that two builds of one commit make the same package.
SOURCE_DATE_EPOCH=$(git -C "${BASH_SOURCE[0]%/*}/.." log -1 --format=%ct 2>/dev/null || true)
if [ -z "$SOURCE_DATE_EPOCH" ]; then
  echo "package: no commit to date the package by" >&2
  exit 1
fi
export SOURCE_DATE_EPOCH
