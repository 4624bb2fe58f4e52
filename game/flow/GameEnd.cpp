/*
 * Plays two films in sequence and then returns to the login scene with the chapter position reset.
 * Start, OnFirstEnd and OnSecondEnd form a one-way chain driven by the films' end events, with
 * stage_ rejecting a repeated call. A film that is missing or not prepared is logged and passed
 * over, so the chain still reaches its end.
 */
#include "game/flow/GameEnd.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "game/core/GameManager.h"
#include "game/core/LLog.h"
#include "game/platform/GlobalUIAccess.h"
#include "game/save/GameDataManager.h"

YL_REGISTER_COMPONENT(GameEnd);

void GameEnd::ReadSettings(yl::SettingsReader& r) {
  r.ReadRef("videoPlayer", videoPlayer);
  r.ReadRef("videoPlayer2", videoPlayer2);
  r.ReadRef("screen", screen);
}

void GameEnd::Show(yl::VideoPlayer* film) {
  if (yl::RawImage* img = screen.Get(); img && film) img->texture = film->texture();
}

void GameEnd::Start() {
  // The films need full volume, whatever the previous scene left the listener at.
  yl::Audio::Mixer().SetListenerVolume(1);
  globalui::SetInput(false);
  yl::VideoPlayer* first = videoPlayer.Get();
  if (!first || !first->isPrepared()) {
    LLog::LogError("GameEnd: 第一段结尾视频无法播放");
    OnFirstEnd();
    return;
  }
  listener1_ = first->onEnd.Listen([this](yl::VideoPlayer*) { OnFirstEnd(); });
  Show(first);
  first->Play();
}

void GameEnd::OnFirstEnd() {
  // stage_ moves on before anything else, so a second end event from the first film cannot restart
  // the second one.
  if (stage_ != 0) return;
  stage_ = 1;
  listener1_.Reset();
  if (yl::VideoPlayer* first = videoPlayer.Get()) first->Stop();
  yl::VideoPlayer* second = videoPlayer2.Get();
  if (!second || !second->isPrepared()) {
    LLog::LogError("GameEnd: 第二段结尾视频无法播放");
    OnSecondEnd();
    return;
  }
  listener2_ = second->onEnd.Listen([this](yl::VideoPlayer*) { OnSecondEnd(); });
  Show(second);
  second->Play();
}

void GameEnd::OnSecondEnd() {
  if (stage_ == 2) return;
  stage_ = 2;
  if (yl::VideoPlayer* first = videoPlayer.Get()) first->Stop();
  listener2_.Reset();
  auto* gm = GameManager::Ins();
  GameDataManager* dm = gm ? gm->DataManager() : nullptr;
  // Without a GameManager the save manager is looked up directly, so the position is still reset.
  if (!dm) dm = GameDataManager::Ins();
  if (dm) dm->GameData.playingStage = 0;
  // The load happens at the end of the frame, so the save below is written and uploaded first.
  if (gm) gm->LoadScene(LoginScene);
  else yl::World::Get().LoadScene(LoginScene);
  if (dm) dm->SaveData();
}

void GameEnd::OnDestroy() {
  listener1_.Reset();
  listener2_.Reset();
}

bool GameEnd::DriverGet(const std::string& name, std::string& out) const {
  if (name == "stage") {
    out = std::to_string(stage_);
    return true;
  }
  return false;
}
