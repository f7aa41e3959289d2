// The probe effect as a plug-in, for hosts such as vsthost.
#include "probe_editor.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
  return new ProbeEffect(audioMaster);
}
