#pragma once
// The user-data store: the cloud user record on the device (JSON under the
// preference "user_data", with the user id it is bound to under
// "user_data_id") and in the hosted database at <path>/<user id>, with the
// rules by which a sign-in binds, uploads, adopts or replaces it.
#include <algorithm>
#include <any>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/accounts/UserData.h"
#include "platform/cloud/Cloud.h"

namespace LumaFox {

class AccountManager;

// How a pull of the cloud record ended. A failed read is never taken for an
// absent record: settling it as absent would upload over the account's record.
enum class PullResult { Absent, Present, Failed };

// True when `id` may be used as one segment of a database path.
bool IsValidDatabaseKey(std::string_view id);

class UserDatabase {
 public:
  virtual ~UserDatabase() = default;
  virtual void Init(AccountManager* manager, const std::string& path) {
    accountManager = manager;
    this->path = path;
  }
  virtual void MarkUserDataChanged() = 0;
  template <class T>
  T* GetData() {
    return dynamic_cast<T*>(GetDataRecord());
  }
  template <class T>
  T* GetRemoteData() {
    return dynamic_cast<T*>(GetRemoteDataRecord());
  }
  virtual bool HasAnonymousData() const = 0;
  virtual void ClearRemoteData() = 0;
  virtual bool HasRemoteData() const = 0;
  virtual void MergeRemoteData(const std::string& userId) = 0;
  virtual void NewRemoteData(const std::string& userId) = 0;
  virtual void ForceLocalData(const std::string& userId) = 0;
  virtual void ForceRemoteData(const std::string& userId) = 0;
  // Unbinds the device's record from its user id (kept and saved): the next sign-in
  // settles it as progress made without an account.
  virtual void UnbindLocalData() = 0;
  virtual void PullData(platform::cloud::DatabaseService& database, const std::string& userId,
                        std::function<void(PullResult)> onFinished) = 0;

  AccountManager* accountManager = nullptr;
  std::string path;
  // Uploads go to this database; none until the account manager sets it.
  platform::cloud::DatabaseService* database = nullptr;
  // Called right after the cloud record was copied into the device record, so
  // the game takes the adopted cash and items before it saves again.
  std::function<void()> onDataAdopted;

 protected:
  void NotifyDataAdopted() {
    if (onDataAdopted) onDataAdopted();
  }

 public:

 protected:
  virtual FirebaseUserData* GetDataRecord() = 0;
  virtual FirebaseUserData* GetRemoteDataRecord() = 0;
};

// The store over the record class T (a FirebaseUserData with a default constructor).
template <class T>
class FirebaseUserDatabase : public UserDatabase {
 public:
  static constexpr const char* UserDataSaveString = "user_data";
  static constexpr const char* UserDataIdSaveString = "user_data_id";

  void Init(AccountManager* manager, const std::string& path) override {
    UserDatabase::Init(manager, path);
    LoadLocal();
  }

  static std::unique_ptr<T> DeserializeData(const std::string& json) {
    const platform::Json doc = platform::Json::parse(json, nullptr, false);
    auto record = std::make_unique<T>();
    if (doc.is_discarded() || !record->ReadJson(doc)) return nullptr;
    return record;
  }
  static std::string SerializeData(const T& record) {
    platform::Json out = platform::Json::object();
    record.WriteJson(out);
    return out.dump();
  }

  void LoadLocal();
  void SaveLocal() { SaveLocalJson(SerializeData(data)); }
  void SaveLocalJson(const std::string& json);
  void PushData(bool saveLocal);

  void MarkUserDataChanged() override {
    data.version += 1;
    if (saveUid.empty())
      SaveLocal();
    else
      PushData(true);
  }
  bool HasAnonymousData() const override { return saveUid.empty() && data.version > 0; }
  void ClearRemoteData() override { remoteData.reset(); }
  bool HasRemoteData() const override { return static_cast<bool>(remoteData); }
  void MergeRemoteData(const std::string& userId) override { MergeRemoteData(userId, remoteData.get()); }
  void MergeRemoteData(const std::string& userId, const T* otherData);
  void NewRemoteData(const std::string& userId) override;
  // The device's record wins: it is uploaded with a version above both its own
  // and the held cloud record's, so an older device cannot undo the choice.
  void ForceLocalData(const std::string& userId) override {
    saveUid = userId;
    const int32_t top = std::max(data.version, remoteData ? remoteData->version : 0);
    data.version = top < INT32_MAX ? top + 1 : top;
    PushData(true);
  }
  void ForceRemoteData(const std::string& userId) override { ForceRemoteData(userId, remoteData.get()); }
  void UnbindLocalData() override {
    if (saveUid.empty()) return;
    saveUid.clear();
    SaveLocal();
  }
  void ForceRemoteData(const std::string& userId, const T* otherData) {
    saveUid = userId;
    if (otherData) data.Copy(*otherData);
    SaveLocal();
    if (otherData) NotifyDataAdopted();
  }
  void PullData(platform::cloud::DatabaseService& database, const std::string& userId,
                std::function<void(PullResult)> onFinished) override;

  T data;
  std::unique_ptr<T> remoteData;
  std::string saveUid;

 protected:
  FirebaseUserData* GetDataRecord() override { return &data; }
  FirebaseUserData* GetRemoteDataRecord() override { return remoteData.get(); }

 private:
  static constexpr int kMaxRefusedUploads = 3;
  void SettleRefusedUpload(const std::string& uid);

  // Keeps the pull's completion from reaching a store that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Uploads refused in a row; each is settled against the cloud record.
  int refusedUploads_ = 0;
};

class LeaderboardUserScore;
struct UserFriendData;

// A polled request handle: the producer sets the result, then marks it done.
class AccountRequest {
 public:
  enum class ErrorCode { UNKNOWN = -1, SUCCESS = 0, FAILURE = 1 };
  static std::shared_ptr<AccountRequest> Create(bool /*canCancel*/ = true) { return std::make_shared<AccountRequest>(); }
  static std::shared_ptr<AccountRequest> CreateChild(const std::shared_ptr<AccountRequest>& /*parent*/) {
    return std::make_shared<AccountRequest>();
  }
  bool IsCanceled() const { return isCanceled; }
  void Cancel() { isCanceled = true; }
  bool IsDone() const { return isDone; }
  ErrorCode GetErrorCode() const { return errorCode; }
  bool HasError() const { return errorCode != ErrorCode::SUCCESS; }
  const std::any& GetResult() const { return result; }
  void SetResult(std::any value) { result = std::move(value); }
  void SetDone(ErrorCode code) {
    errorCode = code;
    isDone = true;
  }
  const std::string* GetString() const { return std::any_cast<std::string>(&result); }
  // The typed reads: the result when it is of that kind, else none. One
  // entry (a read of one user's entry that found none gives none as well),
  // a list of entries, a friend list.
  std::optional<LeaderboardUserScore> GetLeaderboardUserScore() const;
  std::optional<std::vector<LeaderboardUserScore>> GetLeaderboardUserScoreList() const;
  std::optional<std::vector<std::shared_ptr<UserFriendData>>> GetUserFriendList() const;

  bool isCanceled = false;
  ErrorCode errorCode = ErrorCode::UNKNOWN;
  bool isDone = false;
  std::any result;
};

// Shared parameters below "parameters", read as raw JSON text.
class ParameterDatabase {
 public:
  void Init(AccountManager* manager, const std::string& path) {
    accountManager = manager;
    this->path = path;
  }
  void GetParameters(const std::string& subPath, const std::shared_ptr<AccountRequest>& request);

  AccountManager* accountManager = nullptr;
  std::string path;
};

}  // namespace LumaFox

#include "online/accounts/UserDatabase.inl"
