# Sourced by scripts/run: the install step. Seeds the product's configuration folder with the
# default files of resources/config/ that are missing there; a user's files are never touched.
# What it makes is the owner's only (folders 0700, files 0600): the folder holds secrets.
tw_seed_config() {
  local src=$TW_ROOT/resources/config dst=$TW_CONFIG_DIR rel seeded=0 mask
  mask=$(umask)
  umask 077
  mkdir -p "$dst"
  chmod 700 "$dst"
  while IFS= read -r -d '' f; do
    rel=${f#"$src"/}
    if [ ! -e "$dst/$rel" ]; then
      mkdir -p "$(dirname "$dst/$rel")"
      cp "$f" "$dst/$rel"
      seeded=$((seeded + 1))
    fi
  done < <(find "$src" -type f -print0)
  umask "$mask"
  [ "$seeded" -gt 0 ] && echo "Seeded $seeded default configuration file(s) into $dst."
  return 0
}
tw_seed_config
