// The screens library collects subsystems 2 to 6; this unit keeps it linkable
// while some of them are still empty.
namespace tessaly_screens_anchor { int anchor = 0; }
