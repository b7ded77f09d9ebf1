#pragma once
// The template bodies of FirebaseUserDatabase (included by UserDatabase.h).
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"

namespace LumaFox {

template <class T>
void FirebaseUserDatabase<T>::LoadLocal() {
  const std::string json = platform::PlayerPrefs::GetString(UserDataSaveString, "");
  std::unique_ptr<T> loaded = json.empty() ? nullptr : DeserializeData(json);
  if (!json.empty() && !loaded)
    platform::Log::Error("The saved user record \"user_data\" does not read; a fresh record is used");
  if (loaded) {
    data.Copy(*loaded);
  } else {
    data.Reset();
    SaveLocal();
  }
  saveUid = platform::PlayerPrefs::GetString(UserDataIdSaveString, "");
  if (!saveUid.empty() && !IsValidDatabaseKey(saveUid)) {
    platform::Log::Error("The saved user id \"user_data_id\" is not a valid id; the record is left unbound");
    saveUid.clear();
  }
}

template <class T>
void FirebaseUserDatabase<T>::SaveLocalJson(const std::string& json) {
  platform::PlayerPrefs::SetString(UserDataSaveString, json);
  platform::PlayerPrefs::SetString(UserDataIdSaveString, saveUid);
}

template <class T>
void FirebaseUserDatabase<T>::PushData(bool saveLocal) {
  const std::string json = SerializeData(data);
  if (saveLocal) SaveLocalJson(json);
  if (saveUid.empty()) return;
  if (!IsValidDatabaseKey(saveUid)) {
    platform::Log::Error("User record not uploaded: the user id is not a valid database key");
    return;
  }
  if (!database) return;
  std::weak_ptr<bool> alive = alive_;
  database->SetRawJson(path + "/" + saveUid, json,
                       [this, alive, uid = saveUid](const platform::cloud::TaskOutcome& o) {
                         if (alive.expired()) return;
                         if (o.done()) {
                           refusedUploads_ = 0;
                           return;
                         }
                         platform::Log::Error("User record upload failed: " + o.error);
                         // Refused by the rules, or written from a record the store has moved on
                         // from: either way another device saved first.
                         if (o.code == platform::cloud::kErrorPermissionDenied ||
                             o.code == platform::cloud::kErrorDataStale)
                           SettleRefusedUpload(uid);
                       });
}

template <class T>
void FirebaseUserDatabase<T>::SettleRefusedUpload(const std::string& uid) {
  // The record is refused when another device saved one with a version at or above this
  // one first: it is read again and settled, the newer record kept (on equal versions the
  // stored one, since this device's was written from an older record). A few refusals in
  // a row stop it, so a rule that refuses for another reason does not loop.
  if (uid != saveUid || !database || ++refusedUploads_ > kMaxRefusedUploads) return;
  std::weak_ptr<bool> alive = alive_;
  PullData(*database, uid, [this, alive, uid](PullResult result) {
    if (alive.expired() || uid != saveUid) return;
    if (result != PullResult::Present || !remoteData) {
      platform::Log::Error("The refused user record was not settled: the cloud record could not be read");
      return;
    }
    if (remoteData->version >= data.version) {
      platform::Log::Info("The cloud user record is newer than this device's (version " +
                               std::to_string(remoteData->version) + " against " + std::to_string(data.version) +
                               "); it is adopted");
      ForceRemoteData(uid, remoteData.get());
    } else {
      PushData(false);
    }
  });
}

template <class T>
void FirebaseUserDatabase<T>::MergeRemoteData(const std::string& userId, const T* otherData) {
  if (saveUid != userId) {
    saveUid = userId;
    if (otherData) data.Copy(*otherData);
    SaveLocal();
    if (otherData) NotifyDataAdopted();
    return;
  }
  if (data.Merge(otherData)) {
    SaveLocal();
    NotifyDataAdopted();
  } else
    PushData(false);
}

template <class T>
void FirebaseUserDatabase<T>::NewRemoteData(const std::string& userId) {
  if (saveUid.empty()) {
    saveUid = userId;
    PushData(true);
  } else if (saveUid == userId) {
    PushData(false);
  } else {
    saveUid = userId;
    data.Reset();
    PushData(true);
  }
}

template <class T>
void FirebaseUserDatabase<T>::PullData(platform::cloud::DatabaseService& db, const std::string& userId,
                                       std::function<void(PullResult)> onFinished) {
  if (!IsValidDatabaseKey(userId)) {
    platform::Log::Error("User record not pulled: the user id is not a valid database key");
    remoteData.reset();
    if (onFinished) platform::cloud::CloudDispatcher::Instance().Post([onFinished] { onFinished(PullResult::Failed); });
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  db.Get(platform::cloud::Query::At(path + "/" + userId),
         [this, alive, onFinished](const platform::cloud::TaskOutcome& o, const platform::cloud::Snapshot& snap) {
           if (alive.expired()) return;
           PullResult result = PullResult::Failed;
           remoteData.reset();
           if (o.status == platform::cloud::TaskStatus::Faulted) {
             platform::Log::Error("Database error :" + o.error);
           } else if (o.status == platform::cloud::TaskStatus::Cancelled) {
             platform::Log::Error("Database query was canceled.");
           } else {
             const std::string json = snap.RawJson();
             if (json.empty()) {
               result = PullResult::Absent;
             } else if ((remoteData = DeserializeData(json))) {
               result = PullResult::Present;
             } else {
               platform::Log::Error("The cloud user record does not read; it is left as it is");
             }
           }
           if (onFinished) onFinished(result);
         });
}

}  // namespace LumaFox
