# Sourced after $work is made. A window run as root sets the helper up by itself; a system
# folder and a program folder that cannot exist keep it away from this machine's.
: >"$work/no-helper"
export TAVRO_SYSTEM_FOLDER=$work/no-helper/system ProgramFiles=$work/no-helper/programs
