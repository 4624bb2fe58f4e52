#include "game/chapters/zhinv/ZhinvActors.h"

#include "engine/core/Registry.h"
#include "engine/core/Timer.h"

YL_REGISTER_COMPONENT(Npc_zhinv);

void Npc_zhinv::OnStart() {
  RoleTalkBase::OnStart();
  // A frame later, once the puppet has its data: the states loop over her breathing body.
  yl::Ref<Npc_zhinv> self(this);
  yl::AttachTimer(this, 0, [self] {
    if (!self) return;
    self->RegisterFSM(self->StateType, true);
    if (auto* sk = self->skelAnimation.Get())
      if (sk->HasAnimation("body")) sk->SetAnimation(0, "body", true);
  });
}

void Npc_zhinv::OnEndItemTalk(const std::string& eventMsg, int dialogId) {
  RoleTalkBase::OnEndItemTalk(eventMsg, dialogId);
  if (eventMsg == kTipColor) OnTipColorEvent.Invoke();
}
