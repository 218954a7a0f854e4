# Sourced by scripts/run: the install step. Seeds the product's configuration folder with the
# default files of resources/config/ that are missing there; a user's files are never touched.
tw_seed_config() {
  local src=$TW_ROOT/resources/config dst=$TW_CONFIG_DIR rel seeded=0
  mkdir -p "$dst"
  while IFS= read -r -d '' f; do
    rel=${f#"$src"/}
    if [ ! -e "$dst/$rel" ]; then
      mkdir -p "$(dirname "$dst/$rel")"
      cp "$f" "$dst/$rel"
      seeded=$((seeded + 1))
    fi
  done < <(find "$src" -type f -print0)
  [ "$seeded" -gt 0 ] && echo "Seeded $seeded default configuration file(s) into $dst."
  return 0
}
tw_seed_config
